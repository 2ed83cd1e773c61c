#pragma once

#include <string>

// One treadmill or bike driver library, opened from the suite's driver
// folder only. The file name comes from the database, so it must be a bare
// name of that folder: no separator, no "..".
class QVXErgometerDriverLibrary
{
public:
    // The driver folder beneath the program's folder.
    static constexpr const char* DRIVER_FOLDER = "drivers/";

    QVXErgometerDriverLibrary() = default;
    QVXErgometerDriverLibrary(const QVXErgometerDriverLibrary&) = delete;
    QVXErgometerDriverLibrary& operator=(const QVXErgometerDriverLibrary&) = delete;
    ~QVXErgometerDriverLibrary();

    static bool IsBareFileName(const std::string& name);
    // Only an absolute program folder: a relative one would name a folder
    // of whatever the working folder happens to be.
    static bool IsAbsoluteFolder(const std::string& folder);
    // The driver's full path: program folder, driver folder, file name.
    static std::string DriverPath(const std::string& executablePath, const std::string& fileName);

    // Opens the file (a checked path from DriverPath); any library already
    // open is freed first. The loader's reason for a failure is in error.
    bool Load(const std::string& path, std::string& error);
    void Free();
    bool IsLoaded() const { return m_handle != nullptr; }
    // The exported entry point, or null.
    void* Symbol(const char* name) const;

private:
    void* m_handle = nullptr;
};
