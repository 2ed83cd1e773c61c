/*
 * Finds files of patient data that other accounts could read, has them restricted to their owner,
 * and words the outcome as one message. Each public entry builds a list of places, a kind of file
 * paired with a folder, and hands it to one worker. The worker passes each distinct place to the
 * restricting call with a name test for its kind, then gathers the names and problems that come
 * back into a report. The report is returned rather than shown, so the caller decides when to
 * display it. Only the record of troubles already told outlives a call.
 */
#include "QVXOlderPatientFiles.h"

#include "QVXPatientFileNames.h"
#include "QVXStravoToolsFolders.h"

#include "QVXAsciiCase.h"
#include "QVXFormat.h"
#include "QVXPDFOutputFolder.h"
#include "QVXPatientFiles.h"
#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace
{
enum class PatientFileKind
{
    Backups,
    ExportedVisits,
    PrintedReports,
    PendingAuditTrail
};

struct PatientFilePlace
{
    // The kind selects both the name test and the wording, so one folder may be listed under
    // several kinds.
    PatientFileKind kind;
    std::string folder;
};

// A message names this many files of a folder and counts the rest: a data
// home of many years may hold hundreds of reports.
constexpr size_t namesShownPerFolder = 10;

const char* KindText(PatientFileKind kind)
{
    switch (kind)
    {
    case PatientFileKind::Backups:
        return "Backups";
    case PatientFileKind::ExportedVisits:
        return "Exported visits";
    case PatientFileKind::PrintedReports:
        return "Printed reports";
    case PatientFileKind::PendingAuditTrail:
        return "The pending audit trail";
    }
    // Reached only for a value outside the enumerators, since each case returns.
    return "Files";
}

// The name must be longer than the ending: "a.BAK" matches ".bak", but a file called just ".bak"
// does not. The size test also keeps the subtraction from wrapping below zero.
bool EndsWith(const std::string& name, const char* ending)
{
    const std::string_view tail(ending);
    return name.size() > tail.size() &&
           QVXAsciiEqualIgnoringCase(std::string_view(name).substr(name.size() - tail.size()), tail);
}

bool IsOfKind(PatientFileKind kind, const std::string& name)
{
    switch (kind)
    {
    case PatientFileKind::Backups:
        return EndsWith(name, QVXBackupExtension);
    case PatientFileKind::ExportedVisits:
        return EndsWith(name, QVXVisitFileExtension) || EndsWith(name, QVXSummaryFileExtension);
    case PatientFileKind::PrintedReports:
        return EndsWith(name, QVXReportFileExtension);
    case PatientFileKind::PendingAuditTrail:
    {
        // The pending file and what is kept beside it, never its lock file.
        const std::string pending = QVXPendingAuditFileName;
        // These names are compared with case, unlike the extensions. The first three must match in
        // full, so "QVXPA.qvx.new" passes and "QVXPA.qvx.new.1" does not; the unreadable mark is
        // tested as a prefix because a varying part follows it.
        return name == pending || name == pending + QVXPendingAuditRefusedSuffix ||
               name == pending + QVXPendingAuditNextSuffix ||
               name.rfind(pending + QVXPendingAuditUnreadableMark, 0) == 0;
    }
    }
    return false;
}

// An empty folder stays empty, because adding a slash would turn "not set" into the root folder
// "/".
std::string WithTrailingSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string NameList(const std::vector<std::string>& names)
{
    std::string list;
    for (size_t index = 0; index < names.size() && index < namesShownPerFolder; ++index)
        list += (index == 0 ? "" : ", ") + names[index];
    // With 13 names the list shows the first ten and ends in " and 3 more".
    if (names.size() > namesShownPerFolder)
        list += QVXFormat(" and %zu more", names.size() - namesShownPerFolder);
    return list;
}

// A trouble is told once per program start, not at each look.
bool FirstTimeTold(const std::string& trouble)
{
    // The set is shared by all threads, so the test and the insertion happen under one lock. The
    // whole text is the key: the same folder with a different problem is told again.
    static std::mutex toldMutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(toldMutex);
    return told.insert(trouble).second;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

// Places are handled independently, so a problem in one folder does not stop the look at the next.
QVXOlderPatientFilesReport KeepToTheirOwner(const std::vector<PatientFilePlace>& places)
{
    std::vector<std::string> restricted;
    std::vector<std::string> troubles;
    // The kind is part of the key, and the slash is added first, so "/data/x" and "/data/x/" count
    // once per kind.
    std::set<std::pair<PatientFileKind, std::string>> looked;
    for (const PatientFilePlace& place : places)
    {
        const std::string folder = WithTrailingSlash(place.folder);
        // A folder no setting names holds nothing of ours; one named twice
        // (backups restored from where they are made) is looked at once.
        if (folder.empty() || !looked.emplace(place.kind, folder).second)
            continue;
        std::string problem;
        const std::vector<std::string> names = QVXRestrictOlderPatientFiles(
            folder, [&place](const std::string& name) { return IsOfKind(place.kind, name); }, problem);
        // Names and a problem are tested separately, as one folder can yield both.
        if (!names.empty())
            restricted.push_back(
                QVXFormat("%s in %s: %s", KindText(place.kind), folder.c_str(), NameList(names).c_str()));
        if (!problem.empty())
        {
            const std::string trouble =
                QVXFormat("%s in %s: %s", KindText(place.kind), folder.c_str(), problem.c_str());
            if (FirstTimeTold(trouble))
                troubles.push_back(trouble);
        }
    }

    QVXOlderPatientFilesReport report;
    if (!restricted.empty())
        report.text = "Files holding patient data could be read by other accounts of this computer; they are "
                      "now readable by their owner alone:" +
                      Joined(restricted);
    if (!troubles.empty())
    {
        // Set only by troubles told in this report; one already told earlier in the run adds
        // neither text nor the flag.
        report.troubled = true;
        report.text += (report.text.empty() ? "" : "\n\n") +
                       std::string("Files holding patient data may be readable by other accounts of this "
                                   "computer and cannot be made readable by their owner alone:") +
                       Joined(troubles);
    }
    return report;
}
} // namespace

QVXOlderPatientFilesReport QVXKeepOlderPatientFilesToTheirOwner()
{
    const QVXStravoToolsFolders tools = QVXStravoToolsFolders::Read();
    // The default report folder is listed beside the current one, so reports in it are still
    // covered when the two differ.
    return KeepToTheirOwner({
        {PatientFileKind::Backups, tools.strBackupPath},
        {PatientFileKind::Backups, tools.strRestorePath},
        {PatientFileKind::ExportedVisits, tools.strExportPath},
        {PatientFileKind::PrintedReports, GetPDFOutputFolder()},
        {PatientFileKind::PrintedReports, DefaultPDFOutputFolder()},
        {PatientFileKind::PendingAuditTrail, QVXDataHome()},
    });
}

QVXOlderPatientFilesReport QVXKeepOlderBackupsToTheirOwner(const std::string& folder)
{
    return KeepToTheirOwner({{PatientFileKind::Backups, folder}});
}

void QVXSayOlderPatientFilesReport(const QVXOlderPatientFilesReport& report)
{
    if (report.text.empty())
        return;
    // A report with any trouble gets the warning icon, even when it also lists files that were
    // restricted.
    QVXMessageBox(report.text, QVX_MB_OK, report.troubled ? QVX_MB_ICONEXCLAMATION : QVX_MB_ICONINFORMATION);
}
