// Site registration and the workstation commands.
#include "CQVXConnectApp.h"

#include "QVXDbTransaction.h"

#include "QVXFormat.h"

#include <strings.h>

namespace
{
// The id of the pulse oximeter among the external devices.
constexpr int32_t pulseOximeterDeviceId = 8;
// A workstation of this hardware type reads heart rate from monitor 5.
constexpr int hardwareTypeWithHeartRateMonitor = 14;
constexpr int32_t heartRateMonitorId = 5;
// The name of the placeholder site a new database carries.
const char* const placeholderSiteName = "Velorant";

// strcasecmp stops at the first NUL, so the sizes are compared too: texts of different length are
// unequal even if they agree up to a NUL.
bool EqualsNoCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}
} // namespace

bool CQVXConnectApp::StoreComputerName()
{
    std::string name = computerName();
    // An unreadable name is no failure: nothing is written and the command still succeeds.
    if (!name.empty())
        WriteResultString("COMPUTERNAME", name);
    return true;
}

// The names are compared here rather than in the query, so "cart-7" matches a row "CART-7". The
// result is 0 when the row is there, 1 after a database error and -1 when no row matches;
// RegisterSite registers on a negative result alone.
int32_t CQVXConnectApp::FindWorkstation()
{
    std::string name = computerName();
    if (name.empty())
    {
        SetUtilityError("Error retrieving workstation name.");
        return 0;
    }
    QVXRecordset workstations(*m_pConnection);
    if (!workstations.Open("Select * from Workstation"))
    {
        SetUtilityError(DatabaseErrorText());
        return 1;
    }
    for (; !workstations.IsEOF(); workstations.MoveNext())
    {
        if (EqualsNoCase(GetFieldString(workstations, "WorkstationName"), name))
            return 0;
    }
    // The loop may also end because reading failed. Taking that for -1 would let RegisterSite add
    // a second row for a machine that may already have one.
    if (workstations.Failed())
    {
        SetUtilityError(DatabaseErrorText());
        return 1;
    }
    return -1;
}

// Picks the site to propose: nothing for an empty Site table, the name itself for a single site,
// otherwise the site with the most workstations. An empty result with failed false means there is
// nothing to propose; with failed true the caller fetches the database's reason.
std::string CQVXConnectApp::DetectSite(bool& failed)
{
    failed = false;
    QVXRecordset sites(*m_pConnection);
    std::vector<QVXConnectSite> found;
    if (sites.Open("Select * from Site"))
    {
        for (; !sites.IsEOF(); sites.MoveNext())
            found.push_back({GetFieldString(sites, "SiteName"), GetFieldString(sites, "SiteGUID"), 0});
    }
    if (!sites.IsOpen() || sites.Failed())
    {
        failed = true;
        return std::string();
    }
    if (found.empty())
        return std::string();
    if (found.size() == 1)
        return found.front().siteName;
    m_arrSites = found;
    QVXRecordset workstations(*m_pConnection);
    if (!workstations.Open("Select * from Workstation"))
    {
        failed = true;
        return std::string();
    }
    for (; !workstations.IsEOF(); workstations.MoveNext())
    {
        std::string siteKey = GetFieldString(workstations, "SiteGUID");
        for (QVXConnectSite& site : m_arrSites)
        {
            if (EqualsNoCase(siteKey, site.siteGUID))
                ++site.workstationCount;
        }
    }
    if (workstations.Failed())
    {
        failed = true;
        return std::string();
    }
    // The first site with the most workstations.
    int32_t best = 0;
    std::string proposal;
    for (const QVXConnectSite& site : m_arrSites)
    {
        // Strictly greater, so the earlier site wins a tie: counts of 2, 3 and 3 propose the
        // second. If all counts are 0 the proposal stays empty, and RegisterSite asks for a name.
        if (site.workstationCount > best)
        {
            best = site.workstationCount;
            proposal = site.siteName;
        }
    }
    return proposal;
}

// Settles the site first, by its name, else by renaming the placeholder, else by a new row, and
// then adds the workstation under that site's key. It does not look for an existing workstation
// row, so it must follow a FindWorkstation that gave -1.
bool CQVXConnectApp::RegisterWorkstation(const std::string& siteName, int hardwareType)
{
    std::string name = computerName();
    // The site and the workstation row are written together or not at all.
    QVXDbTransaction transaction(*m_pConnection);
    std::string siteKey;
    std::string placeholderKey;
    {
        QVXRecordset sites(*m_pConnection);
        if (sites.Open("Select * from Site"))
        {
            for (; !sites.IsEOF(); sites.MoveNext())
            {
                std::string rowName = GetFieldString(sites, "SiteName");
                // The wanted name is tested first, so asking for the placeholder's own name uses
                // that row unchanged. The placeholder's key is remembered in passing, in case no
                // row matches.
                if (EqualsNoCase(rowName, siteName))
                {
                    siteKey = GetFieldString(sites, "SiteGUID");
                    break;
                }
                if (EqualsNoCase(rowName, placeholderSiteName))
                    placeholderKey = GetFieldString(sites, "SiteGUID");
            }
        }
        if (!sites.IsOpen() || sites.Failed())
        {
            SetUtilityError(LastDatabaseError());
            return false;
        }
    }
    if (siteKey.empty())
    {
        QVXRecordset site(*m_pConnection, "Site", "SiteGUID");
        bool ready = false;
        if (!placeholderKey.empty())
        {
            // Editing keeps the row's SiteGUID, so workstations that already refer to the
            // placeholder belong to the renamed site.
            ready = site.Open("Select * from Site where SiteGUID=?", {QVXDbValue::Text(placeholderKey)}) &&
                    !site.IsEOF() && site.Edit();
        }
        else
        {
            ready = site.AddNew();
            // The new key goes into placeholderKey as well, so siteKey is set the same way after
            // either branch.
            placeholderKey = NewGuidString();
            SetFieldString(site, "SiteGUID", placeholderKey);
        }
        if (ready)
        {
            SetFieldString(site, "SiteName", siteName);
            // Emptied so that a renamed placeholder does not carry its old address and telephone
            // numbers under the new name.
            for (const char* column :
                 {"SiteDivision", "SiteAddress", "SiteCity", "SiteState", "SiteZipCode", "SiteCountry",
                  "SiteTelephone1", "SiteTelephone2", "SiteFax", "SiteEMail"})
                SetFieldString(site, column, std::string());
            ready = site.Update();
        }
        if (!ready)
        {
            SetUtilityError(LastDatabaseError());
            return false;
        }
        siteKey = placeholderKey;
    }
    QVXRecordset workstation(*m_pConnection, "Workstation", "WorkstationGUID");
    bool written = workstation.AddNew();
    if (written)
    {
        SetFieldString(workstation, "WorkstationGUID", NewGuidString());
        SetFieldInt(workstation, "HardwareID", hardwareType);
        SetFieldString(workstation, "SiteGUID", siteKey);
        SetFieldString(workstation, "WorkstationName", name);
        SetFieldBool(workstation, "WorkStationActive", true);
        if (hardwareType == hardwareTypeWithHeartRateMonitor)
            SetFieldInt(workstation, "WorkstationHRMonitorID", heartRateMonitorId);
        written = workstation.Update() && transaction.Commit();
    }
    if (!written)
    {
        SetUtilityError(LastDatabaseError());
        return false;
    }
    return true;
}

// Opens the connection, looks for this workstation and, if it is missing, settles the site with
// the person before anything is written. A machine already registered is left as it is and counts
// as success. Once the connection is open, a failing step sets succeeded instead of returning, so
// that CloseConnection at the end is reached.
bool CQVXConnectApp::RegisterSite(const std::string& server, const std::string& database,
                                  const std::string& user, const std::string& password,
                                  const std::string& siteName, int hardwareType, int authMode)
{
    if (!OpenConnection(BuildConnectionString(server, database, user, password, authMode)))
    {
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    bool succeeded = true;
    int32_t found = FindWorkstation();
    if (found < 0)
    {
        bool failed = false;
        std::string proposal = DetectSite(failed);
        if (failed)
        {
            std::string text = DatabaseErrorText();
            m_prompts.ShowMessage("Error", text);
            SetUtilityError(text);
            succeeded = false;
        }
        else
        {
            std::string chosen;
            if (!proposal.empty() &&
                m_prompts.AskYesNo(
                    "QVXConnect",
                    QVXFormat("Setup has detected the following site:  %s. Would you like to register "
                              "your workstation to this site?",
                              proposal.c_str())))
                chosen = proposal;
            // Both a missing proposal and the answer No lead here; the caller's site name is then
            // the preset.
            if (chosen.empty())
            {
                // Cancel keeps the preset name.
                chosen = siteName;
                m_prompts.AskSiteName(chosen);
            }
            // Without any name nothing is written, and the command still succeeds.
            if (!chosen.empty())
                succeeded = RegisterWorkstation(chosen, hardwareType);
        }
    }
    else if (found > 0)
        succeeded = false;
    CloseConnection();
    return succeeded;
}

// Needs a connection the caller has opened, and closes it. The references are set to NULL before
// the delete, so no workstation is left pointing to a missing device; the first statement that
// fails skips the rest, Commit included.
bool CQVXConnectApp::RemovePulseOximeter()
{
    // The links and the device go together or not at all.
    QVXDbTransaction transaction(*m_pConnection);
    bool succeeded =
        m_pConnection->Execute(
            "UPDATE Workstation SET WorkstationPulseOximeterID=NULL WHERE WorkstationPulseOximeterID=?",
            {QVXDbValue::Int32(pulseOximeterDeviceId)}) &&
        m_pConnection->Execute("DELETE FROM ExternalDevice WHERE ExternalDeviceID=?",
                               {QVXDbValue::Int32(pulseOximeterDeviceId)}) &&
        transaction.Commit();
    if (!succeeded)
        SetUtilityError(LastDatabaseError());
    CloseConnection();
    return succeeded;
}

// The query narrows by type, and the name is compared here without regard to case. A script that
// is not there is an answer, not a failure.
bool CQVXConnectApp::FindGXScript(int authMode, const std::string& server, const std::string& database,
                                  const std::string& user, const std::string& password,
                                  const std::string& scriptName, int scriptType)
{
    if (!OpenConnection(BuildConnectionString(server, database, user, password, authMode)))
    {
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    // 0 stands for found and 1 for not found, the reverse of what the value name GXScriptFound
    // suggests.
    uint32_t notFound = 1;
    bool succeeded = false;
    {
        QVXRecordset scripts(*m_pConnection);
        if (scripts.Open("Select GXScriptName from GXScript WHERE GXScriptType=?",
                         {QVXDbValue::Int32(scriptType)}))
        {
            for (; !scripts.IsEOF() && notFound == 1; scripts.MoveNext())
            {
                if (EqualsNoCase(GetFieldString(scripts, "GXScriptName"), scriptName))
                    notFound = 0;
            }
            succeeded = !scripts.Failed();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    // Written after a complete read alone, so one that broke off is not reported as "not found".
    if (succeeded)
        WriteResultDWord("GXScriptFound", notFound);
    return succeeded;
}

// Sets GXScriptHRIn on the scripts of type 0, 1 or 4 in one transaction. The first Edit or Update
// that fails ends the loop and skips Commit; a table without rows succeeds.
bool CQVXConnectApp::ActivateHeartRate(const std::string& server, const std::string& database,
                                       const std::string& user, const std::string& password, int authMode)
{
    if (!OpenConnection(BuildConnectionString(server, database, user, password, authMode)))
    {
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    bool succeeded = false;
    {
        // The block destroys the recordset and the transaction before CloseConnection runs.
        QVXDbTransaction transaction(*m_pConnection);
        QVXRecordset scripts(*m_pConnection, "GXScript", "GXScriptID", true);
        if (scripts.Open("Select * from GXScript"))
        {
            succeeded = true;
            for (; succeeded && !scripts.IsEOF(); scripts.MoveNext())
            {
                // GetFieldInt gives 0 for a NULL, so a script without a type is treated as type 0
                // and switched on.
                int16_t type = static_cast<int16_t>(GetFieldInt(scripts, "GXScriptType"));
                if (type != 0 && type != 1 && type != 4)
                    continue;
                succeeded = scripts.Edit();
                SetFieldBool(scripts, "GXScriptHRIn", true);
                succeeded = succeeded && scripts.Update();
            }
            succeeded = succeeded && !scripts.Failed() && transaction.Commit();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}
