#pragma once

#include <string>

// Where the suite's programs, machine data and user settings live.

// Folder of the running program, from /proc/self/exe, ending in "/".
std::string QVXExecutableFolder();

// Tests stand in for the program folder; an empty text restores it.
void QVXOverrideExecutableFolder(const std::string& folder);

// $QVX_HOME, default /var/lib/Velorant: the machine hive, databases, logs.
// Ends in "/".
std::string QVXDataHome();

// Creates the data home when missing and checks that it can be written.
// On failure the error text names QVX_HOME.
bool QVXEnsureDataHome(std::string& error);

// $XDG_CONFIG_HOME/Velorant (default ~/.config/Velorant), ending in "/".
std::string QVXUserConfigFolder();

// Creates a folder and its missing parents (mode 0755).
bool QVXCreateFolders(const std::string& folder, std::string& error);

// True when the folder exists and this process may create files in it.
bool QVXIsWritableFolder(const std::string& folder);
