/*
 * Works out where the program, its data and the user's settings live, from /proc, the environment
 * and built-in defaults. The environment is read again on each call; only the override for the
 * program folder is remembered, under a mutex. Folders are returned with a closing slash, so a
 * file name can be appended directly.
 */
#include "QVXPaths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace
{
const char* const defaultDataHome = "/var/lib/Velorant";

std::mutex overrideMutex;
std::string overriddenFolder;

// Empty text would become "/", the root folder, which is why an empty override is stored without
// passing through here.
std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// An unset variable and an empty one look alike, so both lead to the caller's default.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

std::string QVXExecutableFolder()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (!overriddenFolder.empty())
            return overriddenFolder;
    }
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return WithTrailingSlash(program.parent_path().string());
}

void QVXOverrideExecutableFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overriddenFolder = folder.empty() ? std::string() : WithTrailingSlash(folder);
}

std::string QVXDataHome()
{
    std::string home = Environment("QVX_HOME");
    return WithTrailingSlash(home.empty() ? std::string(defaultDataHome) : home);
}

bool QVXCreateFolders(const std::string& folder, std::string& error)
{
    std::error_code code;
    // The return value is also false for a folder that already exists, so only the error code
    // tells failure.
    std::filesystem::create_directories(folder, code);
    if (code)
    {
        error = code.message();
        return false;
    }
    return true;
}

bool QVXIsWritableFolder(const std::string& folder)
{
    // Creating a file takes both write and search permission on the folder.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool QVXEnsureDataHome(std::string& error)
{
    std::string home = QVXDataHome();
    std::string reason;
    if (!QVXCreateFolders(home, reason))
    {
        error = "Cannot create the data folder " + home + " (" + reason +
                "). Set QVX_HOME to a folder this user can write.";
        return false;
    }
    if (!QVXIsWritableFolder(home))
    {
        error = "Cannot write to the data folder " + home + " (" + std::strerror(errno) +
                "). Set QVX_HOME to a folder this user can write.";
        return false;
    }
    error.clear();
    return true;
}

std::string QVXUserConfigFolder()
{
    std::string base = Environment("XDG_CONFIG_HOME");
    if (base.empty())
    {
        std::string home = Environment("HOME");
        base = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    // With HOME=/home/user and no XDG_CONFIG_HOME this gives /home/user/.config/Velorant/.
    return WithTrailingSlash(base) + "Velorant/";
}
