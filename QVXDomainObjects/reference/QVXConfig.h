#pragma once

#include "QVXBlobData.h"
#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A named, typed and versioned settings block, such as the column layout of
// a breath-by-breath or summary table. Its content is opaque here.
class QVXConfig : public QVXDomainObject
{
public:
    QVXConfig();
    QVXConfig(const QVXConfig& other) = default;
    QVXConfig& operator=(const QVXConfig& other) = default;
    ~QVXConfig() override = default;

    // No key, no name, no data, every number 0 and unlocked. A configuration
    // is always valid.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    int32_t GetVersion() const { return m_version; }
    void SetVersion(int32_t version) { m_version = version; }
    QVXBlobData& GetData() { return m_data; }
    const QVXBlobData& GetData() const { return m_data; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

private:
    QVXStoreKey m_key;
    std::string m_name;
    int32_t m_type = 0;
    int32_t m_version = 0;
    QVXBlobData m_data;
    bool m_locked = false;
};
