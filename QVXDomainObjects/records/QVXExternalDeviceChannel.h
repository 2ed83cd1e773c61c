#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

// One analog channel of an external device: the measured variable it
// carries and how its voltage maps to that variable.
class QVXExternalDeviceChannel : public QVXDomainObject
{
public:
    QVXExternalDeviceChannel();
    // Both copy the record flags, the key and the five values.
    QVXExternalDeviceChannel(const QVXExternalDeviceChannel& other) = default;
    QVXExternalDeviceChannel& operator=(const QVXExternalDeviceChannel& other) = default;
    ~QVXExternalDeviceChannel() override = default;

    // The key becomes unset but keeps its text; IO mode 1, every other value
    // 0.
    void Clear() override;

    // The channel's row id as decimal text.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // Id of the variable definition the channel measures.
    int32_t GetParamsDefID() const { return m_paramsDefID; }
    void SetParamsDefID(int32_t paramsDefID) { m_paramsDefID = paramsDefID; }
    double GetMin() const { return m_min; }
    void SetMin(double min) { m_min = min; }
    double GetMax() const { return m_max; }
    void SetMax(double max) { m_max = max; }
    double GetUnitsPerVolt() const { return m_unitsPerVolt; }
    void SetUnitsPerVolt(double unitsPerVolt) { m_unitsPerVolt = unitsPerVolt; }
    // A byte value.
    int32_t GetIOMode() const { return m_IOMode; }
    void SetIOMode(int32_t IOMode) { m_IOMode = IOMode; }

private:
    QVXStoreKey m_key;
    int32_t m_paramsDefID = 0;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_unitsPerVolt = 0.0;
    int32_t m_IOMode = 1;
};
