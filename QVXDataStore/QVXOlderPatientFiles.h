#pragma once

#include <string>

// What a look at older patient files found: the text of one message, empty
// when there is nothing to say; troubled when some may still be readable by
// other accounts.
struct QVXOlderPatientFilesReport
{
    std::string text;
    bool troubled = false;
};

// Files holding patient data that an earlier version left readable by other
// accounts of the computer: every kind the suite keeps beside its database
// (backups, exported visits, printed reports, the pending audit trail), in
// each folder the settings name for it, is given to its owner alone. Only
// plain files this account owns, named as their kind; a link is never
// followed and a missing folder is passed over. Why a file or folder could
// not be restricted is told once per program start.
QVXOlderPatientFilesReport QVXKeepOlderPatientFilesToTheirOwner();

// The same for the backups of one folder, which a dialog lists.
QVXOlderPatientFilesReport QVXKeepOlderBackupsToTheirOwner(const std::string& folder);

// Says the report in one message, when there is something to say.
void QVXSayOlderPatientFilesReport(const QVXOlderPatientFilesReport& report);
