/*
 * Lets a file appear under its final name only when it is complete. A file is first made under a
 * partial name, filled and synced, then published by a hard link that never replaces or by a
 * rename that does. Neither works across file systems, so the temporary file belongs on the one
 * that holds the final name. The partial name carries process and host, by which
 * QVXRemoveLeftoverFiles later tells what a dead run left behind.
 */
#include "QVXSafeFiles.h"

#include "QVXPatientFiles.h"

#include "QVXFormat.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The making and the removal of partial files both build on this mark. Its leading dot keeps them
// out of ordinary folder listings.
const char* const partialMark = ".partial-";

// Enough for any folder of backups made one per second for a long day.
constexpr int maximumNameAttempts = 10000;

// Reads errno, so it has to be called before another system call can change it.
std::string SystemError()
{
    return std::strerror(errno);
}

// Writes the folder's entry to disk, since syncing a file does not secure its name. A failure is
// passed over, because the file already has its final name by then.
void SyncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}
} // namespace

std::string QVXWithTrailingSlash(const std::string& folder)
{
    // An empty folder stays empty, so a name added to it is relative to the current folder and not
    // to the root.
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

bool QVXFileExists(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts as a file.
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool QVXFolderExists(const std::string& path)
{
    struct stat status = {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace
{
// Before names carried their process and host, an unfinished file was
// ".partial-" and six letters or digits, with its SQLite journal beside it.
// No program of that form runs beside this one, so what it left is dead.
bool IsOldFormLeftover(const std::string& name)
{
    constexpr size_t uniqueLetters = 6;
    const size_t start = std::strlen(partialMark);
    if (name.size() < start + uniqueLetters)
        return false;
    for (size_t index = start; index < start + uniqueLetters; ++index)
        if (!std::isalnum(static_cast<unsigned char>(name[index])))
            return false;
    const std::string rest = name.substr(start + uniqueLetters);
    // ".partial-a1B2c3-journal" is of the old form. ".partial-123456-host-x" also has six digits
    // after the mark, but its rest, "-host-x", is none of these endings.
    return rest.empty() || rest == "-journal" || rest == "-wal" || rest == "-shm";
}
} // namespace

std::string QVXPartialNamePrefix()
{
    // The host tells this computer's files from another's in a shared
    // folder; the process, a live writer's from a dead one's.
    std::string host(256, '\0');
    // The last byte is never handed over, so it stays zero and ends the name even when the name
    // was cut off.
    if (::gethostname(host.data(), host.size() - 1) != 0)
        host = "host";
    host.resize(std::strlen(host.c_str()));
    // A hyphen in the host becomes "_" too, which keeps hyphens as the borders between the parts:
    // process 4321 on "my-pc" gives ".partial-4321-my_pc-".
    for (char& letter : host)
        if (!std::isalnum(static_cast<unsigned char>(letter)) && letter != '.')
            letter = '_';
    return std::string(partialMark) + std::to_string(::getpid()) + "-" + host + "-";
}

int QVXRemoveLeftoverFiles(const std::string& folder)
{
    // For that prefix ownHost becomes "my_pc-". The closing hyphen keeps a host called "my_pc2"
    // from matching.
    const std::string own = QVXPartialNamePrefix();
    // ".partial-" <pid> "-" <host> "-"
    const std::string ownHost = own.substr(own.find('-', std::strlen(partialMark)) + 1);
    int removed = 0;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return 0;
    // Collected first and removed after the folder is closed, because removing entries while
    // readdir runs can disturb the listing.
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name.rfind(partialMark, 0) != 0)
            continue;
        if (IsOldFormLeftover(name))
        {
            leftovers.push_back(QVXWithTrailingSlash(folder) + name);
            continue;
        }
        const size_t pidStart = std::strlen(partialMark);
        const size_t pidEnd = name.find('-', pidStart);
        // Requires digits alone up to the hyphen, then this host. What follows the host is not
        // checked, so a SQLite journal beside a partial file is found as well.
        if (pidEnd == std::string::npos || pidEnd == pidStart ||
            name.find_first_not_of("0123456789", pidStart) != pidEnd ||
            name.compare(pidEnd + 1, ownHost.size(), ownHost) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + pidStart, nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH proves that
        // it is gone; a refusal for lack of rights means it lives under another account. When its
        // number has passed to a new process, the file stays for a later run.
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        leftovers.push_back(QVXWithTrailingSlash(folder) + name);
    }
    ::closedir(directory);
    for (const std::string& path : leftovers)
    {
        std::error_code ignored;
        if (std::filesystem::remove_all(path, ignored) > 0)
            ++removed;
    }
    return removed;
}

// Leaves an empty, closed file for the caller to fill, and returns its path, or an empty string on
// failure.
std::string QVXMakeTemporaryFile(const std::string& folder, std::string& error)
{
    std::string pattern = QVXWithTrailingSlash(folder) + QVXPartialNamePrefix() + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Replaces the six X in the buffer itself, hence the writable copy, and creates the file only
    // if the name is free.
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
    {
        error = QVXFormat("Can't create a file in %s: %s", folder.c_str(), SystemError().c_str());
        return {};
    }
    // Backups and exports become this file: it holds patient data.
    const bool restricted = QVXRestrictToOwner(descriptor);
    ::close(descriptor);
    if (!restricted)
    {
        error =
            QVXFormat("Can't restrict a file in %s to its owner: %s", folder.c_str(), SystemError().c_str());
        ::unlink(name.data());
        return {};
    }
    return std::string(name.data());
}

bool QVXSyncFile(const std::string& path, std::string& error)
{
    // fsync covers the file's data whoever wrote it, so opening it anew is enough for a file
    // filled by a library or another program.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0)
    {
        error = QVXFormat("Can't write %s to disk: %s", path.c_str(), SystemError().c_str());
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    ::close(descriptor);
    return true;
}

bool QVXWriteTemporaryFile(const std::string& folder, const std::string& bytes, std::string& temporaryPath,
                           std::string& error)
{
    temporaryPath = QVXMakeTemporaryFile(folder, error);
    if (temporaryPath.empty())
        return false;
    const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool written = descriptor >= 0;
    size_t offset = 0;
    while (written && offset < bytes.size())
    {
        // A write may take only part: of 10000 bytes it may take 4096, and the next turn goes on
        // with the other 5904. An interrupted call is repeated; a count of 0 ends the loop as a
        // failure instead of trying forever.
        const ssize_t count = ::write(descriptor, bytes.data() + offset, bytes.size() - offset);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            offset += static_cast<size_t>(count);
    }
    if (written)
        written = ::fsync(descriptor) == 0;
    if (!written)
        error = QVXFormat("Can't write %s: %s", temporaryPath.c_str(), SystemError().c_str());
    // Some file systems report a failed write only on close. An earlier failure keeps its own
    // message.
    if (descriptor >= 0 && ::close(descriptor) != 0 && written)
    {
        error = QVXFormat("Can't write %s: %s", temporaryPath.c_str(), SystemError().c_str());
        written = false;
    }
    // After a failure there is neither a file nor a path, so the caller has nothing to clean up.
    if (!written)
    {
        ::unlink(temporaryPath.c_str());
        temporaryPath.clear();
    }
    return written;
}

// The temporary name is given up whether this succeeds or fails. finalPath is set only on success.
bool QVXPublishWithoutReplacing(const std::string& temporaryPath, const std::string& folder,
                                const std::string& stem, const std::string& extension, std::string& finalPath,
                                std::string& error)
{
    const std::string base = QVXWithTrailingSlash(folder) + stem;
    for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt)
    {
        // The attempts give "stem.bak", then "stem_2.bak", "stem_3.bak" and so on.
        const std::string candidate =
            attempt == 1 ? base + extension : base + "_" + std::to_string(attempt) + extension;
        // A hard link fails when the name exists, where a rename would
        // silently replace it.
        if (::link(temporaryPath.c_str(), candidate.c_str()) == 0)
        {
            ::unlink(temporaryPath.c_str());
            SyncFolder(folder);
            finalPath = candidate;
            return true;
        }
        // Only a taken name is worth another attempt; a missing right or a full disk would stop
        // the next name as well.
        if (errno != EEXIST)
        {
            error = QVXFormat("Can't create file %s: %s", candidate.c_str(), SystemError().c_str());
            ::unlink(temporaryPath.c_str());
            return false;
        }
    }
    error = QVXFormat("Can't find a free name for %s%s.", base.c_str(), extension.c_str());
    ::unlink(temporaryPath.c_str());
    return false;
}

bool QVXPublishReplacing(const std::string& temporaryPath, const std::string& path, std::string& error)
{
    // The rename swaps the name in one step: a reader finds either the old file or the whole new
    // one.
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0)
    {
        error = QVXFormat("Can't rename file %s as %s.", temporaryPath.c_str(), path.c_str());
        ::unlink(temporaryPath.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    // The slash is kept, so "/a" gives the root folder and not an empty name.
    SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    return true;
}
