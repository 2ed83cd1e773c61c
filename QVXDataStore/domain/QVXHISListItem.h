#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One row of a hospital-information list of information items or
// demographic fields: the code and name under which the item is passed on,
// and whether it is.
class QVXHISListItem : public QVXDomainObject
{
public:
    ~QVXHISListItem() override = default;

    // Key unset, numbers and flag 0, name empty.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    uint8_t GetSetupID() const { return m_setupID; }
    void SetSetupID(uint8_t setupID) { m_setupID = setupID; }
    int32_t GetCode() const { return m_code; }
    void SetCode(int32_t code) { m_code = code; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool GetInclude() const { return m_include; }
    void SetInclude(bool include) { m_include = include; }

protected:
    QVXHISListItem();
    QVXHISListItem(const QVXHISListItem& other) = default;
    QVXHISListItem& operator=(const QVXHISListItem& other) = default;

private:
    QVXStoreKey m_key;
    uint8_t m_setupID = 0;
    int32_t m_code = 0;
    std::string m_name;
    bool m_include = false;
};
