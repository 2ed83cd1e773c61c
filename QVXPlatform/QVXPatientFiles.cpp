/*
 * Gives patient files their restricted mode, both when they are created or emptied and when older
 * ones are found open to group or others. The mode is set through the open descriptor, so it
 * reaches the file that was opened even if its name changes meanwhile. Two further checks look at
 * size, header and write-ahead log to tell whether an SQLite database holds anything yet; they
 * change nothing.
 */
#include "QVXPatientFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

bool QVXRestrictToOwner(int descriptor)
{
    return ::fchmod(descriptor, QVXPatientFileMode) == 0;
}

std::vector<std::string> QVXRestrictOlderPatientFiles(const std::string& folder,
                                                      const std::function<bool(const std::string&)>& isOfKind,
                                                      std::string& problem)
{
    std::vector<std::string> restricted;
    if (folder.empty())
        return restricted;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
    {
        // A missing folder has nothing to restrict and is no problem. An earlier text in problem
        // is kept, so the caller sees the first failure.
        if (errno != ENOENT && errno != ENOTDIR && problem.empty())
            problem = std::string("the folder cannot be read: ") + std::strerror(errno);
        return restricted;
    }
    while (const dirent* entry = ::readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !isOfKind(name))
            continue;
        // Without waiting and without following a link: a pipe or a link
        // named like a patient file is left alone.
        const int file =
            ::openat(::dirfd(directory), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat status = {};
        // Only regular files of the effective user with some group or other permission are
        // changed: 0644 has the bits 0044 and qualifies, 0600 has none and is skipped.
        if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        {
            if (QVXRestrictToOwner(file))
                restricted.push_back(name);
            else if (problem.empty())
                problem = errno == EROFS ? "the file system is read-only" : std::strerror(errno);
        }
        ::close(file);
    }
    ::closedir(directory);
    // readdir promises no order; sorting makes the list repeatable.
    std::sort(restricted.begin(), restricted.end());
    return restricted;
}

bool QVXMakePatientFile(const std::string& path, std::string& error)
{
    // O_EXCL makes the existence test and the creation one step. A file that is already there
    // counts as success, with its content and mode left as they are.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, QVXPatientFileMode);
    if (file < 0)
    {
        if (errno == EEXIST)
            return true;
        error = std::strerror(errno);
        return false;
    }
    // The mask may have taken more away, never added; fchmod sets the mode
    // whatever the mask.
    const bool restricted = QVXRestrictToOwner(file);
    ::close(file);
    // The new file is removed again, since a later call would take it for an existing one and
    // report success.
    if (!restricted)
    {
        ::unlink(path.c_str());
        error = "its access rights cannot be set.";
        return false;
    }
    return true;
}

bool QVXEmptyPatientFile(const std::string& path, std::string& error)
{
    // The content is gone as soon as this succeeds, even if setting the mode then fails.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, QVXPatientFileMode);
    if (file < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    // A file that was there keeps its mode through O_CREAT; it is set here.
    const bool restricted = QVXRestrictToOwner(file);
    ::close(file);
    if (!restricted)
        error = "its access rights cannot be set.";
    return restricted;
}

namespace
{
// In write-ahead mode SQLite can hold committed pages in the "-wal" file before they reach the
// database, so a main file without content does not prove that there is no data. A missing log
// counts as having none.
bool HasLogWithPages(const std::string& path)
{
    struct stat log = {};
    return ::stat((path + "-wal").c_str(), &log) == 0 && log.st_size != 0;
}
} // namespace

bool QVXIsEmptyDatabaseFile(const std::string& path)
{
    struct stat status = {};
    // A missing file answers false; only an existing one of zero bytes is empty.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0)
        return false;
    return !HasLogWithPages(path);
}

bool QVXHoldsNoDatabase(const std::string& path)
{
    if (QVXIsEmptyDatabaseFile(path))
        return true;
    // The file header (100 bytes), then the schema table's page header: a
    // leaf page (13) without a cell holds no table, index or view.
    constexpr size_t headerBytes = 108;
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    unsigned char header[headerBytes] = {};
    // A file shorter than 108 bytes gives a short read and so answers false.
    const bool read = ::read(file, header, headerBytes) == static_cast<ssize_t>(headerBytes);
    ::close(file);
    // The 16 bytes compared include the signature's closing zero. The page header starts at offset
    // 100 with the page type, and bytes 103 and 104 hold the number of cells.
    return read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[100] == 13 && header[103] == 0 &&
           header[104] == 0 && !HasLogWithPages(path);
}
