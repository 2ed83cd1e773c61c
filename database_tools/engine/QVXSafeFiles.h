#pragma once

#include <string>

// Files the tools write next to files a user keeps: written whole into a
// temporary file of the same folder, flushed to disk, and only then given
// their name, so a crash or a full disk never leaves a half file under it.

// Unfinished files and folders of this computer's processes begin with
// this, the process's own mark.
std::string QVXPartialNamePrefix();

// Removes what processes of this computer that are gone left unfinished in
// the folder (a backup killed half-way, its journal); what a running one
// writes stays. How many entries went.
int QVXRemoveLeftoverFiles(const std::string& folder);

// A temporary file beside the one to be made, readable by its owner alone;
// empty, with the reason, when the folder cannot take one.
std::string QVXMakeTemporaryFile(const std::string& folder, std::string& error);

// Gives the finished temporary file the name folder + stem + extension, or
// stem + "_2", "_3" ... when that name is taken: an existing file is never
// replaced. The temporary file is gone afterwards either way.
bool QVXPublishWithoutReplacing(const std::string& temporaryPath, const std::string& folder,
                                const std::string& stem, const std::string& extension, std::string& finalPath,
                                std::string& error);

// Replaces the file at path by the finished temporary file in one step.
bool QVXPublishReplacing(const std::string& temporaryPath, const std::string& path, std::string& error);

// Writes the bytes into a temporary file of the folder, flushed to disk. Its
// owner alone may read it: what the tools write holds patient data.
bool QVXWriteTemporaryFile(const std::string& folder, const std::string& bytes, std::string& temporaryPath,
                           std::string& error);

// Flushes a finished file to disk.
bool QVXSyncFile(const std::string& path, std::string& error);

// "/" at the end when it has none.
std::string QVXWithTrailingSlash(const std::string& folder);
bool QVXFileExists(const std::string& path);
bool QVXFolderExists(const std::string& path);
