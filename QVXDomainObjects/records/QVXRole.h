#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <array>
#include <cstdint>
#include <string>

// A named set of rights that staff members are given. The calculation
// server grants or refuses each application function by one of these
// rights; every right is stored in the Role column of the same name.
class QVXRole : public QVXDomainObject
{
public:
    // The rights in the order of their columns.
    enum Right : int32_t
    {
        ViewPatient,
        EditPatient,
        EditEnvironmental,
        DeletePatient,
        EditAlarmset,
        DeleteAlarmset,
        EditBreathThreshold,
        DeleteBreathThreshold,
        EditGXScript,
        DeleteGXScript,
        EditExerciseProtocol,
        DeleteExerciseProtocol,
        EditPFProtocol,
        DeletePFProtocol,
        EditSite,
        DeleteSite,
        EditStaff,
        DeleteStaff,
        EditRole,
        DeleteRole,
        EditReport,
        DeleteReport,
        PrintReport,
        EditPredAuthor,
        DeletePredAuthor,
        EditStaffSecurityData,
        EditAutoLogoutTime,
        EditAuditTrailOptions,
        DeleteAuditTrail,
        ViewAuditTrail,
        LockUnlockConfigs,
        SwitchMerge,
        EditPostingOptions,
        TessalyLockUnlockConfigs,
        PhysicianReviewViewPatient,
        PhysicianReviewEditPatient,
        UnlockStatus,
        HasOwnDictionary,
        PostManually,
        ConnectToADP,
        DetachDatabase,
        DropDatabase,
        EditDefaultDictionary,
        SetMSDEMemorySize,
        SetDBPasswords,
        LoadShapeTables,
        CompactRepairDB,
        BackupDatabase,
        RestoreDatabase,
        WindowsAdministrator,
        DeleteCalibration,
        DBToolsPurgeUnselectedEfforts,
        Import,
        Export,
        MakeReviewStatus2,
        MakeReviewStatus3,
        MakeReviewStatus4,
        MakeReviewStatus5,
        MakeReviewStatus6,
        QualityControlView,
        QualityControlCreateModifyQuery,
        PatientQueryView,
        PatientQueryCreateModifyQuery,
        EditResources,
        ViewResources,
        RunKelvraFromStudyApp,
        RunStudyCalibration,
        RunStudyTest,
        GetServerStatus,
    };
    static constexpr int32_t RightCount = GetServerStatus + 1;

    // Validation codes.
    static constexpr int32_t NameMissing = 1;

    QVXRole();
    QVXRole(const QVXRole& other) = default;
    QVXRole& operator=(const QVXRole& other) = default;
    ~QVXRole() override = default;

    // Empty name, no key, not deleted, every right refused.
    void Clear() override;
    // A role needs a name.
    bool Validate(QVXValidationError& error) const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    bool GetDeleted() const { return m_deleted; }
    void SetDeleted(bool deleted) { m_deleted = deleted; }

    // A right outside the list is reported; it reads as refused and cannot
    // be set.
    bool GetRight(Right right) const;
    void SetRight(Right right, bool granted);
    // The Role column that stores the right; empty, reported, for a right
    // outside the list.
    static std::string GetRightName(Right right);

private:
    static bool IsRight(Right right) { return right >= 0 && right < RightCount; }

    std::string m_name;
    QVXStoreKey m_key;
    bool m_deleted = false;
    std::array<bool, RightCount> m_rights{};
};
