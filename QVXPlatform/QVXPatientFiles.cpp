#include "QVXPatientFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool QVXRestrictToOwner(int descriptor)
{
    return ::fchmod(descriptor, QVXPatientFileMode) == 0;
}

bool QVXMakePatientFile(const std::string& path, std::string& error)
{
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

bool QVXIsEmptyDatabaseFile(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0)
        return false;
    struct stat log = {};
    return ::stat((path + "-wal").c_str(), &log) != 0 || log.st_size == 0;
}
