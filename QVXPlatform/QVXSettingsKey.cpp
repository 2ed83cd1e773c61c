/*
 * Pairs a shared hive with a key path, so that later reads and writes need only a value name.
 * Create and Open store the hive only once it confirms the key; otherwise the result stays
 * invalid. No value is cached: each query or change goes to the hive again by path.
 */
#include "QVXSettingsKey.h"

QVXSettingsKey QVXSettingsKey::Create(std::shared_ptr<QVXSettingsHive> hive, const std::string& path)
{
    QVXSettingsKey key;
    if (hive && hive->CreateKey(path))
    {
        key.m_hive = std::move(hive);
        key.m_path = path;
    }
    return key;
}

QVXSettingsKey QVXSettingsKey::Open(std::shared_ptr<QVXSettingsHive> hive, const std::string& path)
{
    QVXSettingsKey key;
    if (hive && hive->KeyExists(path))
    {
        key.m_hive = std::move(hive);
        key.m_path = path;
    }
    return key;
}

QVXSettingsKey QVXSettingsKey::CreateSubKey(const std::string& name) const
{
    // The name is appended after a backslash, so the path "A\B" and the name "C" ask the hive for
    // "A\B\C".
    return IsValid() ? Create(m_hive, m_path + "\\" + name) : QVXSettingsKey();
}

QVXSettingsKey QVXSettingsKey::OpenSubKey(const std::string& name) const
{
    return IsValid() ? Open(m_hive, m_path + "\\" + name) : QVXSettingsKey();
}

void QVXSettingsKey::Close()
{
    m_hive.reset();
    m_path.clear();
}

bool QVXSettingsKey::QueryValue(const std::string& name, QVXSettingsValue& value) const
{
    return IsValid() && m_hive->QueryValue(m_path, name, value);
}

bool QVXSettingsKey::SetValue(const std::string& name, const QVXSettingsValue& value) const
{
    return IsValid() && m_hive->SetValue(m_path, name, value);
}

bool QVXSettingsKey::DeleteValue(const std::string& name) const
{
    return IsValid() && m_hive->DeleteValue(m_path, name);
}
