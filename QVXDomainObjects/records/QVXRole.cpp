/*
 * Holds a role's granted rights and maps each right to its column name. One enum value indexes
 * both the grant array and the name table, so the enum, RightCount and the table must change
 * together and keep one order. Access by right checks the range first.
 */
#include "QVXRole.h"

#include "QVXAssert.h"

namespace
{
// Column names, in the order of QVXRole::Right.
constexpr const char* rightNames[QVXRole::RightCount] = {
    "ViewPatient",
    "EditPatient",
    "EditEnvironmental",
    "DeletePatient",
    "EditAlarmset",
    "DeleteAlarmset",
    "EditBreathThreshold",
    "DeleteBreathThreshold",
    "EditGXScript",
    "DeleteGXScript",
    "EditExerciseProtocol",
    "DeleteExerciseProtocol",
    "EditPFProtocol",
    "DeletePFProtocol",
    "EditSite",
    "DeleteSite",
    "EditStaff",
    "DeleteStaff",
    "EditRole",
    "DeleteRole",
    "EditReport",
    "DeleteReport",
    "PrintReport",
    "EditPredAuthor",
    "DeletePredAuthor",
    "EditStaffSecurityData",
    "EditAutoLogoutTime",
    "EditAuditTrailOptions",
    "DeleteAuditTrail",
    "ViewAuditTrail",
    "LockUnlockConfigs",
    "SwitchMerge",
    "EditPostingOptions",
    "TessalyLockUnlockConfigs",
    "PhysicianReviewViewPatient",
    "PhysicianReviewEditPatient",
    "UnlockStatus",
    "HasOwnDictionary",
    "PostManually",
    "ConnectToADP",
    "DetachDatabase",
    "DropDatabase",
    "EditDefaultDictionary",
    "SetMSDEMemorySize",
    "SetDBPasswords",
    "LoadShapeTables",
    "CompactRepairDB",
    "BackupDatabase",
    "RestoreDatabase",
    "WindowsAdministrator",
    "DeleteCalibration",
    "DBToolsPurgeUnselectedEfforts",
    "Import",
    "Export",
    "MakeReviewStatus2",
    "MakeReviewStatus3",
    "MakeReviewStatus4",
    "MakeReviewStatus5",
    "MakeReviewStatus6",
    "QualityControlView",
    "QualityControlCreateModifyQuery",
    "PatientQueryView",
    "PatientQueryCreateModifyQuery",
    "EditResources",
    "ViewResources",
    "RunKelvraFromStudyApp",
    "RunStudyCalibration",
    "RunStudyTest",
    "GetServerStatus",
};
} // namespace

QVXRole::QVXRole()
{
    Clear();
}

void QVXRole::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_deleted = false;
    // A right that is never set after this stays refused.
    m_rights.fill(false);
    QVXDomainObject::Clear();
}

// Rights and the deleted flag play no part: a named role without a single right passes.
bool QVXRole::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    return true;
}

bool QVXRole::GetRight(Right right) const
{
    // The enum has a fixed int32_t base, so a cast can give it any number. With 69 rights, 0 to 68
    // pass, while -1 and 69 are caught before they index the array.
    if (!IsRight(right))
    {
        QVX_REPORT("Invalid role right: %d.", static_cast<int>(right));
        return false;
    }
    return m_rights[static_cast<size_t>(right)];
}

void QVXRole::SetRight(Right right, bool granted)
{
    if (!IsRight(right))
    {
        QVX_REPORT("Invalid role right: %d.", static_cast<int>(right));
        return;
    }
    m_rights[static_cast<size_t>(right)] = granted;
}

std::string QVXRole::GetRightName(Right right)
{
    if (!IsRight(right))
    {
        QVX_REPORT("Invalid role right: %d.", static_cast<int>(right));
        return {};
    }
    // DeletePatient is 3 and yields the fourth name. A right added to the enum without a name
    // would leave a null pointer in the table, and building a string from null is undefined.
    return rightNames[right];
}
