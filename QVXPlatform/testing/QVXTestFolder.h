#pragma once

#include <string>

// A fresh folder below the test run's scratch folder, removed afterwards.
class QVXTestFolder
{
public:
    QVXTestFolder();
    ~QVXTestFolder();
    QVXTestFolder(const QVXTestFolder&) = delete;
    QVXTestFolder& operator=(const QVXTestFolder&) = delete;

    // Ends in "/".
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// Reads a whole file; empty when it cannot be read.
std::string QVXReadWholeFile(const std::string& path);
void QVXWriteWholeFile(const std::string& path, const std::string& text);

// Points QVX_HOME and XDG_CONFIG_HOME at fresh folders and forgets the
// settings hives, so the test starts from empty settings.
class QVXFreshSettings
{
public:
    QVXFreshSettings();
    ~QVXFreshSettings();
    const std::string& Home() const { return m_home.Path(); }
    const std::string& ConfigHome() const { return m_config.Path(); }

private:
    QVXTestFolder m_home;
    QVXTestFolder m_config;
};
