// Sites, roles, staff members and workstations, and the login check.
#include "QVXDataStore.h"

#include "QVXDataStoreInternal.h"
#include "QVXLoadProtocol.h"
#include "QVXStoreProtocol.h"

#include "QVXPasswordHash.h"
#include "QVXRandom.h"
#include "QVXRolesCollection.h"
#include "QVXSitesCollection.h"
#include "QVXStaffCollection.h"

namespace
{
// Ties a column of the Site table to the getter and setter of its property. ReadSite and WriteSite
// walk the same list, so a column cannot be saved under one name and loaded under another.
struct QVXSiteText
{
    const char* column;
    const std::string& (QVXSite::*get)() const;
    void (QVXSite::*set)(const std::string&);
};

// A further text property of a site needs one more entry here and a column of that name in the
// table. The key is not listed, since the load and store descriptions deal with it.
const QVXSiteText siteTexts[] = {
    {"SiteName", &QVXSite::GetSiteName, &QVXSite::SetSiteName},
    {"SiteDivision", &QVXSite::GetSiteDivision, &QVXSite::SetSiteDivision},
    {"SiteAddress", &QVXSite::GetSiteAddress, &QVXSite::SetSiteAddress},
    {"SiteCity", &QVXSite::GetSiteCity, &QVXSite::SetSiteCity},
    {"SiteState", &QVXSite::GetSiteState, &QVXSite::SetSiteState},
    {"SiteZipCode", &QVXSite::GetSiteZipCode, &QVXSite::SetSiteZipCode},
    {"SiteCountry", &QVXSite::GetSiteCountry, &QVXSite::SetSiteCountry},
    {"SiteTelephone1", &QVXSite::GetSiteTelephone1, &QVXSite::SetSiteTelephone1},
    {"SiteTelephone2", &QVXSite::GetSiteTelephone2, &QVXSite::SetSiteTelephone2},
    {"SiteFax", &QVXSite::GetSiteFax, &QVXSite::SetSiteFax},
    {"SiteEMail", &QVXSite::GetSiteEMail, &QVXSite::SetSiteEMail},
    {"CCOWUserSuffix", &QVXSite::GetCCOWUserSuffix, &QVXSite::SetCCOWUserSuffix},
    {"CCOWPatientSuffix", &QVXSite::GetCCOWPatientSuffix, &QVXSite::SetCCOWPatientSuffix},
    {"CCOWEncounterSuffix", &QVXSite::GetCCOWEncounterSuffix, &QVXSite::SetCCOWEncounterSuffix},
};

// Used as the writeRow step of the site store; it leaves SiteGUID alone.
void WriteSite(QVXRecordset& row, const QVXSite& site)
{
    // The brackets around the member pointer expression are required, because a call binds tighter
    // than the .* operator.
    for (const QVXSiteText& text : siteTexts)
        row.SetText(text.column, (site.*text.get)());
}

// Fills everything but the key. The single load already has the key from its caller, while the
// collection load reads it separately.
void ReadRole(const QVXDbRow& row, QVXRole& role)
{
    role.SetName(row.ReadText("RoleName"));
    role.SetDeleted(row.ReadInt32("RoleDeleted") != 0);
    // Each right has a column named by GetRightName. The loop relies on the rights being numbered
    // from 0 to RightCount - 1 without gaps; a non-zero column grants the right.
    for (int32_t right = 0; right < QVXRole::RightCount; ++right)
    {
        const auto asRight = static_cast<QVXRole::Right>(right);
        role.SetRight(asRight, row.ReadInt32(QVXRole::GetRightName(asRight)) != 0);
    }
}

// The counterpart of ReadRole, with the same loop and column names. A right added to QVXRole
// therefore needs a column in the Role table before roles can be loaded or stored.
void WriteRole(QVXRecordset& row, const QVXRole& role)
{
    row.SetText("RoleName", role.GetName());
    row.SetInt32("RoleDeleted", role.GetDeleted() ? 1 : 0);
    for (int32_t right = 0; right < QVXRole::RightCount; ++right)
    {
        const auto asRight = static_cast<QVXRole::Right>(right);
        row.SetInt32(QVXRole::GetRightName(asRight), role.GetRight(asRight) ? 1 : 0);
    }
}

// Zero stands for "none" in the optional id columns.
QVXDbValue IdOrNull(int32_t id)
{
    return id == 0 ? QVXDbValue::Null() : QVXDbValue::Int32(id);
}

// Everything but the key, the role and the site-independent flags the two
// loads treat alike. The stored hash is taken as it is; the typed password
// and its confirmation stay empty.
void ReadStaff(const QVXDbRow& row, QVXStaff& staff)
{
    staff.SetDeleted(row.ReadInt32("StaffDeleted") != 0);
    staff.SetFirstName(row.ReadText("StaffFirstName"));
    staff.SetLastName(row.ReadText("StaffLastName"));
    staff.SetIDNum(row.ReadText("StaffIDNum"));
    staff.SetStaffType(row.ReadByte("Type"));
    staff.SetPFInterpDoctorID(row.ReadByte("PFInterpDoctorID"));
    staff.SetEXInterpDoctorID(row.ReadByte("EXInterpDoctorID"));
    staff.SetNBGInterpDoctorID(row.ReadByte("NBGInterpDoctorID"));
    staff.SetLogin(row.ReadText("StaffLogin"));
    staff.SetPasswordHash(row.ReadText("StaffPasswordHash"));
    // The typed password is not a column: WriteStaff saves the hash alone. Emptying both fields
    // keeps text left in a reused object from passing for a newly typed password.
    staff.SetPassword("");
    staff.SetPasswordConfirmation("");
    staff.SetTessalyConfig(row.ReadBlob("TessalyConfig"));
    // Cleared first, so that a reused object does not keep the previous member's role when this
    // row has none.
    staff.GetRole().Clear();
    // Only the role's key is known from this row. Its name and rights are fetched by the
    // loadMembers step of the single staff load; members loaded as a collection carry the key
    // alone.
    if (!row.IsFieldNull("RoleGUID"))
        staff.GetRole().GetKey().SetKey(row.ReadText("RoleGUID"));
    // Needed when the member was looked up by login or comes from a collection, since the key is
    // not known beforehand in either case.
    staff.GetKey().SetKey(row.ReadText("StaffGUID"));
}

// Writes the hash but not the typed password, so HashNewPassword must have run before this; Store
// sees to that.
void WriteStaff(QVXRecordset& row, const QVXStaff& staff)
{
    row.SetText("StaffFirstName", staff.GetFirstName());
    row.SetText("StaffLastName", staff.GetLastName());
    row.SetInt32("StaffDeleted", staff.GetDeleted() ? 1 : 0);
    row.SetText("StaffIDNum", staff.GetIDNum());
    row.SetText("StaffLogin", staff.GetLogin());
    row.SetInt32("Type", staff.GetStaffType());
    // An id of 0 is stored as NULL, not as a reference to a row numbered 0.
    row.SetValue("PFInterpDoctorID", IdOrNull(staff.GetPFInterpDoctorID()));
    row.SetValue("EXInterpDoctorID", IdOrNull(staff.GetEXInterpDoctorID()));
    row.SetValue("NBGInterpDoctorID", IdOrNull(staff.GetNBGInterpDoctorID()));
    row.SetText("StaffPasswordHash", staff.GetPasswordHash());
    row.SetBlob("TessalyConfig", staff.GetTessalyConfig());
    // A member may have no role; ReadStaff tests this column for NULL before it sets the role's
    // key.
    row.SetValue("RoleGUID", QVXDbValue::TextOrNull(staff.GetRole().GetKey().GetKey()));
}

// The columns both workstation loads read.
void ReadWorkstation(const QVXDbRow& row, QVXWorkstation& workstation)
{
    // SiteGUID and WorkstationActive are not read here; a load that needs them reads them itself.
    workstation.SetName(row.ReadText("WorkstationName"));
    workstation.SetUserName(row.ReadText("WorkstationUserName"));
    // A workstation found by name learns its key here.
    workstation.GetKey().SetKey(row.ReadText("WorkstationGUID"));
    workstation.SetBikeID(row.ReadInt32("WorkstationBikeID"));
    workstation.SetTreadmillID(row.ReadInt32("WorkstationTreadmillID"));
    workstation.SetHRMonitorID(row.ReadInt32("WorkstationHRMonitorID"));
    workstation.SetBPCuffID(row.ReadInt32("WorkstationBPCuffID"));
    workstation.SetPulseOximeterID(row.ReadInt32("WorkstationPulseOximeterID"));
    workstation.SetECGID(row.ReadInt32("WorkstationECGID"));
    workstation.SetExternalResistance(row.ReadDouble("WorkstationExternalResistance"));
    workstation.SetExternalDeadSpace(row.ReadDouble("WorkstationExternalDeadSpace"));
    workstation.SetComPort(row.ReadByte("ComPort"));
    workstation.SetComPortBike(row.ReadByte("ComPortBike"));
    workstation.SetComPortTreadmill(row.ReadByte("ComPortTreadmill"));
    workstation.SetComPortHRMonitor(row.ReadByte("ComPortHRMonitor"));
    workstation.SetComPortPulseOximeter(row.ReadByte("ComPortPulseOximeter"));
    workstation.SetComPortBPCuff(row.ReadByte("ComPortBPCuff"));
    workstation.SetComPortECG(row.ReadByte("ComPortECG"));
    workstation.SetComPortWeatherman(row.ReadByte("ComPortWeatherman"));
    workstation.SetWeathermanType(row.ReadByte("WeathermanType"));
    // Sets no more than the analyzer's id. Both workstation loads afterwards call Load on the
    // hardware object, which needs this id to be in place.
    workstation.GetHardware().SetHardwareID(row.ReadByte("HardwareID"));
    workstation.SetAutoLogoutTime(row.ReadInt16("AutoLogoutTime"));
    workstation.SetPreLineFlushTime(row.ReadInt32("PreLineFlushTime"));
    workstation.SetRelieveTime(row.ReadInt32("RelieveTime"));
    workstation.SetFlushLineTimeOnEntry(row.ReadInt32("FlushLineTimeOnEntry"));
    workstation.SetValveDelay(row.ReadInt32("ValveDelay"));
    workstation.SetEmptyChamberTime(row.ReadInt32("EmptyChamberTime"));
    workstation.SetValveDeadSpace(row.ReadDouble("ValveDeadSpace"));
    workstation.SetSyringeDeadSpace(row.ReadDouble("SyringeDeadSpace"));
    workstation.SetMouthDelaySamples(row.ReadInt16("MouthDelaySamples"));
    workstation.SetBoxDelaySamples(row.ReadInt16("BoxDelaySamples"));
    workstation.SetFlowDelaySamples(row.ReadInt16("FlowDelaySamples"));
    workstation.SetBoxCalPumpVolume(row.ReadInt32("BoxCalPumpVolume"));
    workstation.SetN2WashCorrFactorHuman(row.ReadDouble("N2WashCorrFactorHuman"));
    workstation.SetN2WashCorrFactorSyringe(row.ReadDouble("N2WashCorrFactorSyringe"));
}

// Every column but the key and the site's.
void WriteWorkstation(QVXRecordset& row, const QVXWorkstation& workstation)
{
    row.SetText("WorkstationName", workstation.GetName());
    row.SetText("WorkstationUserName", workstation.GetUserName());
    // The object holds "inactive" while the column holds "active", so the value is turned round:
    // an inactive workstation is stored as 0. The collection load turns it back.
    row.SetInt32("WorkstationActive", workstation.GetInactive() ? 0 : 1);
    // Only the reference is saved; the analyzer's own record is not written with the workstation.
    row.SetInt32("HardwareID", workstation.GetHardware().GetHardwareID());
    row.SetInt32("ComPort", workstation.GetComPort());
    row.SetInt32("ComPortBike", workstation.GetComPortBike());
    row.SetInt32("ComPortTreadmill", workstation.GetComPortTreadmill());
    row.SetInt32("ComPortHRMonitor", workstation.GetComPortHRMonitor());
    row.SetInt32("ComPortPulseOximeter", workstation.GetComPortPulseOximeter());
    row.SetInt32("ComPortBPCuff", workstation.GetComPortBPCuff());
    row.SetInt32("ComPortECG", workstation.GetComPortECG());
    row.SetInt32("ComPortWeatherman", workstation.GetComPortWeatherman());
    row.SetInt32("WeathermanType", workstation.GetWeathermanType());
    // The device ids are optional and go through IdOrNull, unlike the port numbers above, where 0
    // is stored as it is.
    row.SetValue("WorkstationBikeID", IdOrNull(workstation.GetBikeID()));
    row.SetValue("WorkstationTreadmillID", IdOrNull(workstation.GetTreadmillID()));
    row.SetValue("WorkstationHRMonitorID", IdOrNull(workstation.GetHRMonitorID()));
    row.SetValue("WorkstationBPCuffID", IdOrNull(workstation.GetBPCuffID()));
    row.SetValue("WorkstationPulseOximeterID", IdOrNull(workstation.GetPulseOximeterID()));
    row.SetValue("WorkstationECGID", IdOrNull(workstation.GetECGID()));
    row.SetDouble("WorkstationExternalResistance", workstation.GetExternalResistance());
    row.SetDouble("WorkstationExternalDeadSpace", workstation.GetExternalDeadSpace());
    row.SetInt32("AutoLogoutTime", workstation.GetAutoLogoutTime());
    row.SetInt32("PreLineFlushTime", workstation.GetPreLineFlushTime());
    row.SetInt32("RelieveTime", workstation.GetRelieveTime());
    row.SetInt32("FlushLineTimeOnEntry", workstation.GetFlushLineTimeOnEntry());
    row.SetInt32("ValveDelay", workstation.GetValveDelay());
    row.SetInt32("EmptyChamberTime", workstation.GetEmptyChamberTime());
    row.SetDouble("ValveDeadSpace", workstation.GetValveDeadSpace());
    row.SetDouble("SyringeDeadSpace", workstation.GetSyringeDeadSpace());
    row.SetInt32("MouthDelaySamples", workstation.GetMouthDelaySamples());
    row.SetInt32("BoxDelaySamples", workstation.GetBoxDelaySamples());
    row.SetInt32("FlowDelaySamples", workstation.GetFlowDelaySamples());
    row.SetInt32("BoxCalPumpVolume", workstation.GetBoxCalPumpVolume());
    row.SetDouble("N2WashCorrFactorHuman", workstation.GetN2WashCorrFactorHuman());
    row.SetDouble("N2WashCorrFactorSyringe", workstation.GetN2WashCorrFactorSyringe());
}

// The workstations a site store writes along with it, under the site's key.
DS_STORE_RETURN StoreSiteWorkstations(QVXDbConnection& database, QVXSite& site, QVXChildStoreFailure& failure)
{
    QVXWorkstationsCollection& workstations = site.GetWorkstations();
    // The collection's own flag decides whether its items are looked at; when it is not set, no
    // workstation is written.
    if (!workstations.IsModified())
        return DS_STORE_SUCCESS;
    // The site must have its key by now, because the rows written below refer to it.
    const std::string siteKey = site.GetKey().GetKey();
    for (int index = 0; index < workstations.GetCount(); ++index)
    {
        QVXWorkstation* workstation = workstations.GetItemAs(index);
        // A gap in the collection fails the whole store; the reason travels back in failure, as
        // this function reports nothing itself.
        if (workstation == nullptr)
        {
            failure.missingItem = "Workstation object does not exist.";
            return DS_STORE_FAILURE;
        }
        // A new workstation is written even when unmodified: marking it
        // existing without a row would lose it.
        if (workstation->IsModified() || !workstation->Exists())
        {
            QVXRecordset row(database, "Workstation", "WorkstationGUID");
            // An existing workstation is edited in its row, while a new one gets a fresh key and a
            // new row. Both ways then share the column writes and the Update below.
            if (workstation->Exists())
            {
                if (!row.Open("SELECT * FROM Workstation WHERE WorkstationGUID = ?",
                              {QVXKeyValue(workstation->GetKey(), QVXKeyKind::GUID)}))
                {
                    failure.databaseError = row.GetLastError();
                    return DS_STORE_FAILURE;
                }
                // The object claims to have a row but the table has none. This is a failure, and
                // no row is inserted in its place.
                if (!row.HasRow())
                {
                    failure.missingItem = "Workstation object does not exist.";
                    return DS_STORE_FAILURE;
                }
                if (!row.Edit())
                {
                    failure.databaseError = row.GetLastError();
                    return DS_STORE_FAILURE;
                }
            }
            else
            {
                const std::string newKey = NewGUIDText();
                // An empty text means that no key could be generated. It is tested before AddNew,
                // so that no row is begun without a key.
                if (newKey.empty() || !row.AddNew())
                {
                    failure.databaseError =
                        newKey.empty() ? "No new record key could be made." : row.GetLastError();
                    return DS_STORE_FAILURE;
                }
                // The key goes into the object as well as the row, so that the next store finds
                // this row again.
                workstation->GetKey().SetKey(newKey);
                row.SetText("WorkstationGUID", newKey);
            }
            // The workstation is placed under the site being stored, whatever site key the object
            // itself holds. Store for a single workstation uses the object's own site key instead.
            row.SetValue("SiteGUID", QVXDbValue::TextOrNull(siteKey));
            WriteWorkstation(row, *workstation);
            if (!row.Update())
            {
                failure.databaseError = row.GetLastError();
                return DS_STORE_FAILURE;
            }
        }
        // Also reached for an existing, unmodified workstation that was not written; for it these
        // calls change nothing.
        workstation->SetModified(false);
        workstation->SetExists(true);
    }
    // Cleared only after the last item has passed. A failure returns earlier and leaves the
    // collection marked, so a later store goes through it again.
    workstations.SetModified(false);
    return DS_STORE_SUCCESS;
}

// A hash to verify against when there is no member or no stored hash, so
// that every refused login costs the same.
const std::string& StandInHash()
{
    // Made once, on first use, and kept while the program runs. It is the hash of a number drawn
    // at random and not kept, and CheckLogin refuses the login even if a password should match it.
    static const std::string hash = []
    {
        uint64_t secret = 0;
        QVXRandomBytes(&secret, sizeof secret);
        std::string made;
        QVXPasswordHash::Hash(std::to_string(secret), made);
        return made;
    }();
    return hash;
}
} // namespace

// Defined outside the unnamed namespace, so other source files can link to it. It leaves the key
// to its callers, which the single load already has and the collection load sets itself.
void ReadSite(const QVXDbRow& row, QVXSite& site)
{
    for (const QVXSiteText& text : siteTexts)
        (site.*text.set)(row.ReadText(text.column));
}

DS_LOAD_RETURN QVXDataStore::Load(QVXSitesCollection* sites) const
{
    if (sites == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXSite> load;
    // Sites of the same name are put in a fixed order by their GUID.
    load.sql =
        "SELECT * FROM Site" + OrderByName(*this, "SiteName", sites->GetSort().IsDescending()) + ", SiteGUID";
    // ReadSite is wrapped here because the items of a collection start without a key, which has to
    // come from the row.
    load.readRow = [](const QVXDbRow& row, QVXSite& site)
    {
        ReadSite(row, site);
        site.GetKey().SetKey(row.ReadText("SiteGUID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, GetPatientDatabase(), *sites, load);
}

// Finds the site by the key the caller has set in it. The site's workstations are not fetched;
// they are loaded through their own collection.
DS_LOAD_RETURN QVXDataStore::Load(QVXSite* site) const
{
    if (site == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXSite> load;
    load.sql = "SELECT * FROM Site WHERE SiteGUID = ?";
    load.parameters = {QVXKeyValue(site->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadSite;
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), site->GetKey(), *site, load);
}

// Describes the site to StoreObject, which carries out the store: how to fill the row, how to hand
// on the key, and how to write the workstations that belong to it.
DS_STORE_RETURN QVXDataStore::Store(QVXSite* site) const
{
    // Must come before the database pointer is dereferenced below; the other stores keep the same
    // order.
    if (!CanStore(*this, site, "Site object does not exist.", "Data Store not open."))
        return DS_STORE_FAILURE;
    QVXDbConnection& database = *GetPatientDatabase();
    QVXObjectStore<QVXSite> description;
    description.table = "Site";
    description.keyColumn = "SiteGUID";
    description.notFoundCode = DS_STORE_SITE_NOT_FOUND;
    description.key = [](QVXSite& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WriteSite;
    // The collection needs the site's key for its own load: without an owner key, Load for
    // workstations leaves out the site condition and lists those of all sites.
    description.passKeyToMembers = [](QVXSite& object)
    { object.GetWorkstations().SetOwnerKey(object.GetKey()); };
    description.storeChildren = [&database](QVXSite& object, QVXChildStoreFailure& failure)
    { return StoreSiteWorkstations(database, object, failure); };
    // Both tables are named because storing a site can write workstation rows too.
    description.stampTables = {"Site", "Workstation"};
    return QVXStoreProtocol::StoreObject(*this, database, *site, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXRolesCollection* roles) const
{
    if (roles == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXRole> load;
    // The GUID settles the order of roles that share a name.
    load.sql =
        "SELECT * FROM Role" + OrderByName(*this, "RoleName", roles->GetSort().IsDescending()) + ", RoleGUID";
    load.readRow = [](const QVXDbRow& row, QVXRole& role)
    {
        ReadRole(row, role);
        role.GetKey().SetKey(row.ReadText("RoleGUID"));
    };
    return QVXLoadProtocol::LoadCollection(*this, GetPatientDatabase(), *roles, load);
}

// Also used by the single staff load to fill in the member's role, starting from the key that
// ReadStaff has set.
DS_LOAD_RETURN QVXDataStore::Load(QVXRole* role) const
{
    if (role == nullptr)
        return DS_LOAD_FAILURE;
    QVXObjectLoad<QVXRole> load;
    load.sql = "SELECT * FROM Role WHERE RoleGUID = ?";
    load.parameters = {QVXKeyValue(role->GetKey(), QVXKeyKind::GUID)};
    load.readRow = ReadRole;
    return QVXLoadProtocol::LoadObject(*this, GetPatientDatabase(), role->GetKey(), *role, load);
}

// A role is a single row without dependent records, so the description has no step for members or
// children.
DS_STORE_RETURN QVXDataStore::Store(QVXRole* role) const
{
    if (!CanStore(*this, role, "Role object does not exist.", "Data Store is not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXRole> description;
    description.table = "Role";
    description.keyColumn = "RoleGUID";
    description.notFoundCode = DS_STORE_ROLE_NOT_FOUND;
    description.key = [](QVXRole& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WriteRole;
    description.stampTables = {"Role"};
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *role, description);
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStaffCollection* staff) const
{
    if (staff == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXStaff> load;
    load.sql = "SELECT * FROM Staff" + OrderByName(*this, "StaffLastName", staff->GetSort().IsDescending()) +
               ", StaffGUID";
    // ReadStaff sets the key itself and can be used without a wrapper, unlike the readers for
    // sites and roles.
    load.readRow = ReadStaff;
    return QVXLoadProtocol::LoadCollection(*this, GetPatientDatabase(), *staff, load);
}

// Looks the member up by key if one is set, otherwise by login. CheckLogin uses the second way,
// with a fresh object that holds nothing but the login.
DS_LOAD_RETURN QVXDataStore::Load(QVXStaff* staff) const
{
    if (staff == nullptr)
        return DS_LOAD_FAILURE;
    // A set key wins, even if a login is filled in as well.
    const bool byKey = QVXIsKeySet(staff->GetKey());
    QVXObjectLoad<QVXStaff> load;
    if (byKey)
    {
        load.sql = "SELECT * FROM Staff WHERE StaffGUID = ?";
        load.parameters = {QVXKeyValue(staff->GetKey(), QVXKeyKind::GUID)};
    }
    else
    {
        // Upper and lower case are treated alike, so "ADMIN" finds the member stored as "admin".
        load.sql = "SELECT * FROM Staff WHERE " + PatientDialect(*this).EqualsIgnoringCase("StaffLogin");
        load.parameters = {QVXDbValue::TextOrNull(staff->GetLogin())};
    }
    load.readRow = ReadStaff;
    // A member without a role is complete as it is. Otherwise the result of loading the role is
    // passed on as the result of this step.
    load.loadMembers = [this](QVXStaff& object)
    { return QVXIsKeySet(object.GetRole().GetKey()) ? Load(&object.GetRole()) : DS_LOAD_SUCCESS; };
    // The third argument tells whether there is anything to search for; with neither a key nor a
    // login it is false.
    return QVXLoadProtocol::LoadObjectWhere(*this, GetPatientDatabase(), byKey || !staff->GetLogin().empty(),
                                            *staff, load);
}

// Changes the caller's object: on success it holds the hash of a newly typed password, on failure
// it is put back entirely as it was.
DS_STORE_RETURN QVXDataStore::Store(QVXStaff* staff) const
{
    if (!CanStore(*this, staff, "Staff object does not exist.", "Data Store is not open."))
        return DS_STORE_FAILURE;
    // A newly typed password is replaced by its hash before anything is
    // written; the caller's record gets it back if the store fails.
    const QVXStaff before(*staff);
    if (!staff->HashNewPassword())
    {
        *staff = before;
        QVX_DATASTORE_REPORT("The password could not be stored.");
        return DS_STORE_FAILURE;
    }
    QVXObjectStore<QVXStaff> description;
    description.table = "Staff";
    description.keyColumn = "StaffGUID";
    description.notFoundCode = DS_STORE_STAFF_NOT_FOUND;
    description.key = [](QVXStaff& object) -> QVXStoreKey& { return object.GetKey(); };
    description.writeRow = WriteStaff;
    description.stampTables = {"Staff"};
    const DS_STORE_RETURN result =
        QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *staff, description);
    // Restores the whole record, not just the password, so that other changes made during the
    // failed store are undone as well and the caller can simply try again.
    if (result != DS_STORE_SUCCESS)
        *staff = before;
    return result;
}

// Saves this one column of an existing member. Other edits in the object are not written, and its
// state is left alone, which is why a const pointer is enough.
DS_STORE_RETURN QVXDataStore::StoreTessalyConfig(const QVXStaff* staff) const
{
    if (!CanStore(*this, staff, "Staff object does not exist.", "Data Store is not open."))
        return DS_STORE_FAILURE;
    QVXRecordset row(*GetPatientDatabase(), "Staff", "StaffGUID");
    if (!row.Open("SELECT * FROM Staff WHERE StaffGUID = ?",
                  {QVXKeyValue(staff->GetKey(), QVXKeyKind::GUID)}))
    {
        ReportDatabaseError(row.GetLastError());
        return DS_STORE_FAILURE;
    }
    // A missing member has its own return code and is not reported as a database error.
    if (!row.HasRow())
        return DS_STORE_STAFF_NOT_FOUND;
    if (!row.Edit())
    {
        ReportDatabaseError(row.GetLastError());
        return DS_STORE_FAILURE;
    }
    row.SetBlob("TessalyConfig", staff->GetTessalyConfig());
    if (!row.Update())
    {
        ReportDatabaseError(row.GetLastError());
        return DS_STORE_FAILURE;
    }
    // This method does not go through StoreObject, where the table is named in stampTables, so it
    // stamps the table itself, and only once the row has been written.
    StampTable("Staff");
    return DS_STORE_SUCCESS;
}

bool QVXDataStore::CheckLogin(const std::string& login, const std::string& password, QVXStaff* staff) const
{
    QVXStaff member;
    member.SetLogin(login);
    // The order of the tests matters: an empty login is turned away before the database is asked,
    // and the deleted flag means something only after a successful load.
    const bool found = !login.empty() && Load(&member) == DS_LOAD_SUCCESS && !member.GetDeleted();
    // A member without a stored hash cannot log in with any password, not even an empty one.
    const bool hasHash = found && !member.GetPasswordHash().empty();
    // A refusal takes as long whichever way it comes.
    const bool verified =
        QVXPasswordHash::Verify(password, hasHash ? member.GetPasswordHash() : StandInHash());
    if (!(hasHash && verified))
        return false;
    // Filled in only after success, so a refused login leaves the caller's object untouched. Null
    // is allowed for callers that want just the answer.
    if (staff != nullptr)
        *staff = member;
    return true;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXWorkstationsCollection* workstations) const
{
    if (workstations == nullptr)
        return DS_LOAD_FAILURE;
    QVXCollectionLoad<QVXWorkstation> load;
    load.sql = "SELECT * FROM Workstation";
    // With an owner key the list is limited to that site; without one it covers the workstations
    // of all sites.
    if (QVXIsKeySet(workstations->GetOwnerKey()))
    {
        load.sql += " WHERE SiteGUID = ?";
        load.parameters = {QVXKeyValue(workstations->GetOwnerKey(), QVXKeyKind::GUID)};
    }
    // The order is always ascending by name; the collection's own sort setting is not consulted
    // here.
    load.sql += OrderByName(*this, "WorkstationName", false) + ", WorkstationGUID";
    load.readRow = [](const QVXDbRow& row, QVXWorkstation& workstation)
    {
        ReadWorkstation(row, workstation);
        // The reverse of what WriteWorkstation does: a stored 0 means inactive.
        workstation.SetInactive(row.ReadInt32("WorkstationActive") == 0);
    };
    load.loadMembers = [this](QVXWorkstation& workstation)
    {
        // A workstation without its analyzer's record is still listed.
        Load(&workstation.GetHardware());
        return DS_LOAD_SUCCESS;
    };
    // StoreSiteWorkstations gives a workstation that does not count as existing a new key and a
    // new row, so loaded ones have to be marked or storing the site would duplicate them.
    load.markItemsExisting = true;
    return QVXLoadProtocol::LoadCollection(*this, GetPatientDatabase(), *workstations, load);
}

// Looks the workstation up by name if it has one, otherwise by key. With activeOnly set, inactive
// rows are passed over.
DS_LOAD_RETURN QVXDataStore::Load(QVXWorkstation* workstation, int activeOnly) const
{
    if (workstation == nullptr)
        return DS_LOAD_FAILURE;
    QVXDbConnection* database = GetPatientDatabase();
    if (database == nullptr)
    {
        ReportDatabaseError("The database is not open.");
        return DS_LOAD_FAILURE;
    }
    const bool byName = !workstation->GetName().empty();
    QVXRecordset row(*database);
    // Several workstations may share a name. Sorting by GUID makes the choice among them the same
    // each time.
    const bool opened =
        byName ? row.Open("SELECT * FROM Workstation WHERE WorkstationName = ? ORDER BY WorkstationGUID",
                          {QVXDbValue::Text(workstation->GetName())})
               : row.Open("SELECT * FROM Workstation WHERE WorkstationGUID = ?",
                          {QVXKeyValue(workstation->GetKey(), QVXKeyKind::GUID)});
    if (!opened)
    {
        workstation->SetExists(false);
        ReportDatabaseError(row.GetLastError());
        return DS_LOAD_FAILURE;
    }
    if (!row.HasRow())
    {
        workstation->SetExists(false);
        return DS_LOAD_FAILURE;
    }
    // Stops at the first active row: if three rows of the same name hold 0, 0 and 1, the third is
    // taken. With activeOnly at 0 the loop does not run and the first row is used.
    while (activeOnly != 0 && row.HasRow() && row.ReadInt32("WorkstationActive") == 0)
        row.MoveNext();
    // The loop can end without a usable row in two ways. A read error is reported and clears the
    // exists flag; finding inactive rows alone returns a failure without a report and leaves that
    // flag as it was.
    if (!row.HasRow() || row.Failed())
    {
        if (row.Failed())
        {
            workstation->SetExists(false);
            ReportDatabaseError(row.GetLastError());
        }
        return DS_LOAD_FAILURE;
    }
    ReadWorkstation(row, *workstation);
    // Cleared first so that an object used before does not keep its old site when this row names
    // none.
    workstation->GetSiteKey().Clear();
    if (!row.IsFieldNull("SiteGUID"))
        workstation->GetSiteKey().SetKey(row.ReadText("SiteGUID"));
    // The column reads above are not checked one by one; an error in one of them shows up here. By
    // then the object may already be partly overwritten, so it must not be used after a failure.
    if (row.Failed())
    {
        workstation->SetExists(false);
        ReportDatabaseError(row.GetLastError());
        return DS_LOAD_FAILURE;
    }
    // Comes after ReadWorkstation, which supplies the analyzer's id. The result is ignored on
    // purpose: a workstation loads even if its analyzer's record does not.
    Load(&workstation->GetHardware());
    // The flags are set last, after the setters above have run, so that a freshly loaded
    // workstation does not count as changed.
    workstation->SetExists(true);
    workstation->SetModified(false);
    return DS_LOAD_SUCCESS;
}

DS_STORE_RETURN QVXDataStore::Store(QVXWorkstation* workstation) const
{
    if (!CanStore(*this, workstation, "Workstation not initialized.", "DataStore not open."))
        return DS_STORE_FAILURE;
    QVXObjectStore<QVXWorkstation> description;
    description.table = "Workstation";
    description.keyColumn = "WorkstationGUID";
    description.notFoundCode = DS_STORE_WORKSTATION_NOT_FOUND;
    description.key = [](QVXWorkstation& object) -> QVXStoreKey& { return object.GetKey(); };
    // Adds the site to the columns of WriteWorkstation, which leaves it out because the two ways
    // of storing take it from different places: here it is the workstation's own site key.
    description.writeRow = [](QVXRecordset& row, const QVXWorkstation& object)
    {
        row.SetValue("SiteGUID", QVXDbValue::TextOrNull(object.GetSiteKey().GetKey()));
        WriteWorkstation(row, object);
    };
    description.stampTables = {"Workstation"};
    return QVXStoreProtocol::StoreObject(*this, *GetPatientDatabase(), *workstation, description);
}
