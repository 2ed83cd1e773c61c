#pragma once

#include "QVXDomainObject.h"
#include "QVXExternalDeviceChannelCollection.h"

#include <cstdint>
#include <string>

// One outside instrument of a workstation (ergometer, treadmill, heart-rate
// monitor, blood-pressure monitor, pulse oximeter): its driver, its serial
// settings and its channels.
class QVXExternalDevice : public QVXDomainObject
{
public:
    QVXExternalDevice();
    // Both copy the record flags and every member, the channels included.
    QVXExternalDevice(const QVXExternalDevice& other) = default;
    QVXExternalDevice& operator=(const QVXExternalDevice& other) = default;
    ~QVXExternalDevice() override = default;

    // Empty texts, every number 0, no channels.
    void Clear() override;

    int32_t GetID() const { return m_ID; }
    void SetID(int32_t ID) { m_ID = ID; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // A byte value.
    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    QVXExternalDeviceChannelCollection& GetChannels() { return m_channels; }
    const QVXExternalDeviceChannelCollection& GetChannels() const { return m_channels; }
    void SetChannels(const QVXExternalDeviceChannelCollection& channels) { m_channels = channels; }
    // File name of the driver library.
    const std::string& GetDLL() const { return m_DLL; }
    void SetDLL(const std::string& DLL) { m_DLL = DLL; }
    // 0 when the device has no serial port.
    int32_t GetBaudRate() const { return m_baudRate; }
    void SetBaudRate(int32_t baudRate) { m_baudRate = baudRate; }
    // The serial settings are byte values.
    int32_t GetDataBits() const { return m_dataBits; }
    void SetDataBits(int32_t dataBits) { m_dataBits = dataBits; }
    int32_t GetStopBits() const { return m_stopBits; }
    void SetStopBits(int32_t stopBits) { m_stopBits = stopBits; }
    int32_t GetParity() const { return m_parity; }
    void SetParity(int32_t parity) { m_parity = parity; }
    int32_t GetFlowControl() const { return m_flowControl; }
    void SetFlowControl(int32_t flowControl) { m_flowControl = flowControl; }

private:
    int32_t m_ID = 0;
    std::string m_name;
    int32_t m_type = 0;
    QVXExternalDeviceChannelCollection m_channels;
    std::string m_DLL;
    int32_t m_baudRate = 0;
    int32_t m_dataBits = 0;
    int32_t m_stopBits = 0;
    int32_t m_parity = 0;
    int32_t m_flowControl = 0;
};
