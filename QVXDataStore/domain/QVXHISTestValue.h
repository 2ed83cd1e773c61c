#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One row of a hospital-information list of test values (pulmonary
// function, gas exchange or breath by breath): the code and name under
// which a value is passed on, its decimal places and its unit system.
class QVXHISTestValue : public QVXDomainObject
{
public:
    ~QVXHISTestValue() override = default;

    // Key unset, numbers and flag 0, name empty.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    uint8_t GetSetupID() const { return m_setupID; }
    void SetSetupID(uint8_t setupID) { m_setupID = setupID; }
    int16_t GetDecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int16_t decimalPlaces) { m_decimalPlaces = decimalPlaces; }
    bool GetSIUnit() const { return m_SIUnit; }
    void SetSIUnit(bool SIUnit) { m_SIUnit = SIUnit; }
    int32_t GetCode() const { return m_code; }
    void SetCode(int32_t code) { m_code = code; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

protected:
    QVXHISTestValue();
    QVXHISTestValue(const QVXHISTestValue& other) = default;
    QVXHISTestValue& operator=(const QVXHISTestValue& other) = default;

private:
    QVXStoreKey m_key;
    uint8_t m_setupID = 0;
    int16_t m_decimalPlaces = 0;
    bool m_SIUnit = false;
    int32_t m_code = 0;
    std::string m_name;
};
