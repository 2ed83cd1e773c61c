/*
 * Keeps the user-visible texts in one place as constants that the dialogs pass to message boxes,
 * grid headings and format calls. A text with %s is a printf-style pattern: the caller must supply
 * as many C strings as it has places, in the same order, so changing a pattern means changing its
 * callers too.
 */
#pragma once

// The texts of the database tools, by their string-table numbers. Texts the
// resources hold in Chinese are shown in their English meaning.
inline constexpr const char* IDS_COMPACT_COMPLETED = "Compact/Repair completed.";                   // 1
inline constexpr const char* IDS_CANT_LOAD_PATIENT_LIST = "Can't load patient list.";               // 4
// Takes two strings: one opens the message, the other closes it after a blank line.
inline constexpr const char* IDS_EXCEPTION_REPORT = "%s\n\n An exception occurred\n\n%s";           // 5
// Shown by OpenDataStore for DS_OPEN_INVALID_VERSION alone; its other failures use the next text.
inline constexpr const char* IDS_WRONG_VERSION = "The database does not have the correct version."; // 6
// Also stands in when compact and repair fails without an error text of its own.
inline constexpr const char* IDS_CANT_OPEN = "Unable to open the database.";                        // 7
inline constexpr const char* IDS_SELECT_FOLDER = "Select a directory";                              // 8
inline constexpr const char* IDS_CANT_DELETE_FILE = "Can't delete file: %s.";                       // 9
inline constexpr const char* IDS_CANT_RENAME_FILE = "Can't rename file %s as %s.";                  // 10
inline constexpr const char* IDS_BACKED_UP = "Database successfully backed up to %s.";              // 11
// Also the answer to a restore method outside the known three.
inline constexpr const char* IDS_NO_BACKUP_SELECTED = "No backup file is selected.";                // 12
inline constexpr const char* IDS_BACKUP_DELETED = "Backup file %s has been successfully deleted.";  // 13
inline constexpr const char* IDS_CONFIRM_DELETE_BACKUP = "Do you want to delete the backup file %s?";
// RestoreFile fills in the full path, folder included, so the user sees where the search was made.
inline constexpr const char* IDS_CANT_FIND_BACKUP = "Can't find backup file %s.";                       // 14
inline constexpr const char* IDS_RESTORED = "Database has been restored.";                              // 15
inline constexpr const char* IDS_NO_SELECTED_DATE = "No selected date.";                                // 16
inline constexpr const char* IDS_CONFIRM_DELETE = "Are you sure you want to delete selected patients?"; // 17
inline constexpr const char* IDS_CONFIRM_DELETE_AFTER_EXPORT =
    "Are you sure you want to delete patients after exporting them?";                           // 18
inline constexpr const char* IDS_INVALID_EXPORT_FOLDER = "Invalid export directory.";           // 19
inline constexpr const char* IDS_PROGRESS = "Progress";                                         // 20
inline constexpr const char* IDS_EXPORTING_PATIENTS = "Exporting Patients...";                  // 21
inline constexpr const char* IDS_EXPORTING = "Exporting";                                       // 22
// Four strings with single spaces between them. An empty one still leaves its space: A, nothing, B
// and C give two spaces between A and B.
inline constexpr const char* IDS_STATUS_FORMAT = "%s %s %s %s";                                 // 25
// Several table numbers share this one text. In ForEachSelectedRow a Yes ends the run before the
// next row, and any other answer carries on.
inline constexpr const char* IDS_CONFIRM_CANCEL = "Are you sure you want to cancel?";           // 26, 27, 33
inline constexpr const char* IDS_INVALID_IMPORT_FOLDER = "Invalid import directory.";           // 28
inline constexpr const char* IDS_EXISTS = "<Exists>";                                           // 29
inline constexpr const char* IDS_IMPORTING_PATIENTS = "Importing patients...";                  // 30
// The closing space separates the word from whatever is joined after it.
inline constexpr const char* IDS_IMPORT = "Import ";                                            // 31
inline constexpr const char* IDS_UNREADABLE_ROW = "The visit file of this row cannot be read."; // 34
inline constexpr const char* IDS_IMPORTED = "<Imported>";                                       // 38
// The row's status shows this, with the reason beside it in the status and tooltip.
inline constexpr const char* IDS_FAILED = "<Failed>";                                           // 39
inline constexpr const char* IDS_EXPORTED = "<Exported>";                                       // 40
// Kept apart from the plain exported status so that a patient still in the database can be told
// from the row's text.
inline constexpr const char* IDS_EXPORTED_NOT_DELETED = "<Exported, not deleted>";
// Asked before the template is made or the database replaced; only Yes goes on.
inline constexpr const char* IDS_CONFIRM_NEW_DATABASE =
    "Restoring a new database will result in an empty database.  All patient data will be lost.  "
    "Do you wish to procede?";                                                                          // 42
inline constexpr const char* IDS_BACKUP_BUTTON = "Backup";                                              // 43
inline constexpr const char* IDS_DELETE_BUTTON = "Delete";                                              // 44
inline constexpr const char* IDS_SITE_NAME_MISSING = "You must enter a site name for new database.";    // 45
// Fills the site name field when the restore dialog opens. At 47 characters it fits the field's
// limit of 80; a longer text would be cut. As it is not empty, it passes the site name check
// unless the user clears it.
inline constexpr const char* IDS_DEFAULT_SITE_NAME = "Go to Tools, Site Editor to change this header."; // 46
// These are column headings. BuildFileGrid uses them for the visible columns, except the middle
// name, which it does not show.
inline constexpr const char* IDS_PATIENT_ID = "Patient ID";                                             // 47
inline constexpr const char* IDS_LAST_NAME = "Last name";                                               // 48
inline constexpr const char* IDS_FIRST_NAME = "First name";                                             // 49
inline constexpr const char* IDS_MIDDLE_NAME = "Middle name";                                           // 50
inline constexpr const char* IDS_STATUS = "Status";                                                     // 51
inline constexpr const char* IDS_VISIT_DATE = "Visit date";                                             // 52
