#pragma once

#include "QVXSettingsHive.h"

#include <memory>
#include <string>

// An open key of a settings hive: what the registry calls a key handle.
// A key that could not be created or opened is invalid; every query through
// it fails and every write is ignored.

class QVXSettingsKey
{
public:
    QVXSettingsKey() = default;

    // Creates the key (and its parents) when missing.
    static QVXSettingsKey Create(std::shared_ptr<QVXSettingsHive> hive, const std::string& path);
    // Opens an existing key only.
    static QVXSettingsKey Open(std::shared_ptr<QVXSettingsHive> hive, const std::string& path);

    QVXSettingsKey CreateSubKey(const std::string& name) const;
    QVXSettingsKey OpenSubKey(const std::string& name) const;

    bool IsValid() const { return m_hive != nullptr; }
    const std::string& Path() const { return m_path; }
    QVXSettingsHive* Hive() const { return m_hive.get(); }
    void Close();

    bool QueryValue(const std::string& name, QVXSettingsValue& value) const;
    bool SetValue(const std::string& name, const QVXSettingsValue& value) const;
    bool DeleteValue(const std::string& name) const;

private:
    std::shared_ptr<QVXSettingsHive> m_hive;
    std::string m_path;
};
