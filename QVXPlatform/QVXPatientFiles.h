#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Files that hold patient data (the databases, their backups, exported
// visits, printed reports and the pending audit trail) are read and written
// by their owner alone, whatever the process's
// file-creation mask. Every writer of such a file takes its mode from here.
constexpr mode_t QVXPatientFileMode = 0600;

// Gives the open file that mode; false when it cannot be given.
bool QVXRestrictToOwner(int descriptor);

// Files made before every new one was its owner's alone may still be
// readable by others: each plain file of the folder whose name is of the
// kind and that this account owns is given to its owner alone; a link is
// never followed. The names it restricted, sorted; problem says why one
// could not be, or why the folder could not be read. A missing folder has
// nothing to restrict.
std::vector<std::string> QVXRestrictOlderPatientFiles(const std::string& folder,
                                                      const std::function<bool(const std::string&)>& isOfKind,
                                                      std::string& problem);

// Makes an empty file at path, readable by its owner alone, unless a file is
// there already (which is left as it is). False, with the reason, when none
// can be made or the new one cannot be restricted (it is removed again).
bool QVXMakePatientFile(const std::string& path, std::string& error);

// Empties the file at path, or makes it, readable by its owner alone, for a
// writer that then writes it whole (a report printed to a file). False, with
// the reason, when it cannot be.
bool QVXEmptyPatientFile(const std::string& path, std::string& error);

// A database file that is there but holds nothing: no byte, and no
// write-ahead log with pages beside it. Opening it would make a new, empty
// database in it.
bool QVXIsEmptyDatabaseFile(const std::string& path);

// A database file that holds no database: QVXIsEmptyDatabaseFile, or only
// the header and an empty schema (what a first open cut short before its
// first table leaves), with no write-ahead log with pages beside it.
bool QVXHoldsNoDatabase(const std::string& path);
