#include "QVXErgometerDriverLibrary.h"

#include <dlfcn.h>

QVXErgometerDriverLibrary::~QVXErgometerDriverLibrary()
{
    Free();
}

bool QVXErgometerDriverLibrary::IsBareFileName(const std::string& name)
{
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (char character : name)
    {
        if (character == '/' || character == '\\' || static_cast<unsigned char>(character) < 0x20)
            return false;
    }
    return true;
}

bool QVXErgometerDriverLibrary::IsAbsoluteFolder(const std::string& folder)
{
    return !folder.empty() && folder.front() == '/';
}

std::string QVXErgometerDriverLibrary::DriverPath(const std::string& executablePath,
                                                  const std::string& fileName)
{
    std::string folder = executablePath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + DRIVER_FOLDER + fileName;
}

bool QVXErgometerDriverLibrary::Load(const std::string& path, std::string& error)
{
    Free();
    dlerror();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
    {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "";
        return false;
    }
    return true;
}

void QVXErgometerDriverLibrary::Free()
{
    if (m_handle != nullptr)
        dlclose(m_handle);
    m_handle = nullptr;
}

void* QVXErgometerDriverLibrary::Symbol(const char* name) const
{
    if (m_handle == nullptr)
        return nullptr;
    return dlsym(m_handle, name);
}
