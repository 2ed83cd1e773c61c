#pragma once

#include "QVXDomainObject.h"
#include "QVXHardware.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

class QVXExternalDeviceCollection;

// One test computer: its name (the computer name), the serial ports and
// external devices connected to it, its analyzer's hardware record, the
// timings and dead spaces of the diffusion, plethysmograph and nitrogen
// tests, and the automatic logout time.
class QVXWorkstation : public QVXDomainObject
{
public:
    // Validation codes.
    static constexpr int32_t NameMissing = 3;
    static constexpr int32_t ExternalResistanceNegative = 5;
    static constexpr int32_t ExternalDeadSpaceNegative = 6;
    static constexpr int32_t PortUsedTwice = 9;

    static constexpr int32_t DefaultComPort = 1;
    static constexpr int32_t DefaultAutoLogoutTime = 180;
    static constexpr double DefaultSyringeDeadSpace = 100.0;

    QVXWorkstation();
    QVXWorkstation(const QVXWorkstation& other) = default;
    QVXWorkstation& operator=(const QVXWorkstation& other) = default;
    ~QVXWorkstation() override = default;

    // Empty texts, key not set, every port 1, no devices, logout after 180,
    // syringe dead space 100, the other numbers 0, hardware cleared.
    void Clear() override;
    // Without the external devices, only the record's own fields: 3 no name,
    // 5 an external resistance that is not at least 0, 6 the same for the
    // external dead space.
    bool Validate(QVXValidationError& error) const override;
    // With the workstation's external devices (null when absent: then as
    // above), the serial ports too: 9 when two of the analyzer, the assigned
    // devices with a serial port and the weather station share a port.
    bool Validate(QVXValidationError& error, const QVXExternalDeviceCollection* devices) const;

    // The computer name.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    void SetWorkstationName(const std::string& name) { SetName(name); }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(const std::string& userName) { m_userName = userName; }
    void SetWorkstationUserName(const std::string& userName) { SetUserName(userName); }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

    // Of mouthpiece and filter; neither may be negative.
    double GetExternalResistance() const { return m_externalResistance; }
    void SetExternalResistance(double resistance) { m_externalResistance = resistance; }
    double GetExternalDeadSpace() const { return m_externalDeadSpace; }
    void SetExternalDeadSpace(double deadSpace) { m_externalDeadSpace = deadSpace; }

    // Stored negated as the active column.
    bool GetInactive() const { return m_inactive; }
    void SetInactive(bool inactive) { m_inactive = inactive; }

    // Serial ports, 1 to 255.
    int32_t GetComPort() const { return m_comPort; }
    void SetComPort(int32_t port) { m_comPort = port; }
    int32_t GetComPortBike() const { return m_comPortBike; }
    void SetComPortBike(int32_t port) { m_comPortBike = port; }
    int32_t GetComPortTreadmill() const { return m_comPortTreadmill; }
    void SetComPortTreadmill(int32_t port) { m_comPortTreadmill = port; }
    int32_t GetComPortHRMonitor() const { return m_comPortHRMonitor; }
    void SetComPortHRMonitor(int32_t port) { m_comPortHRMonitor = port; }
    int32_t GetComPortPulseOximeter() const { return m_comPortPulseOximeter; }
    void SetComPortPulseOximeter(int32_t port) { m_comPortPulseOximeter = port; }
    int32_t GetComPortBPCuff() const { return m_comPortBPCuff; }
    void SetComPortBPCuff(int32_t port) { m_comPortBPCuff = port; }
    int32_t GetComPortECG() const { return m_comPortECG; }
    void SetComPortECG(int32_t port) { m_comPortECG = port; }
    int32_t GetComPortWeatherman() const { return m_comPortWeatherman; }
    void SetComPortWeatherman(int32_t port) { m_comPortWeatherman = port; }
    // 0 = no weather station.
    int32_t GetWeathermanType() const { return m_weathermanType; }
    void SetWeathermanType(int32_t type) { m_weathermanType = type; }

    QVXStoreKey& GetSiteKey() { return m_siteKey; }
    const QVXStoreKey& GetSiteKey() const { return m_siteKey; }
    void SetSiteKey(const QVXStoreKey& siteKey) { m_siteKey = siteKey; }

    // The analyzer's record; its id is the HardwareID, 0 = no analyzer.
    QVXHardware& GetHardware() { return m_hardware; }
    const QVXHardware& GetHardware() const { return m_hardware; }
    void SetHardware(const QVXHardware& hardware) { m_hardware = hardware; }

    int32_t GetAutoLogoutTime() const { return m_autoLogoutTime; }
    void SetAutoLogoutTime(int32_t time) { m_autoLogoutTime = time; }

    // External-device ids; 0 = none.
    int32_t GetBikeID() const { return m_bikeID; }
    void SetBikeID(int32_t id) { m_bikeID = id; }
    int32_t GetTreadmillID() const { return m_treadmillID; }
    void SetTreadmillID(int32_t id) { m_treadmillID = id; }
    int32_t GetHRMonitorID() const { return m_HRMonitorID; }
    void SetHRMonitorID(int32_t id) { m_HRMonitorID = id; }
    int32_t GetBPCuffID() const { return m_BPCuffID; }
    void SetBPCuffID(int32_t id) { m_BPCuffID = id; }
    int32_t GetPulseOximeterID() const { return m_pulseOximeterID; }
    void SetPulseOximeterID(int32_t id) { m_pulseOximeterID = id; }
    int32_t GetECGID() const { return m_ECGID; }
    void SetECGID(int32_t id) { m_ECGID = id; }

    // Diffusion test timings.
    int32_t GetPreLineFlushTime() const { return m_preLineFlushTime; }
    void SetPreLineFlushTime(int32_t time) { m_preLineFlushTime = time; }
    int32_t GetRelieveTime() const { return m_relieveTime; }
    void SetRelieveTime(int32_t time) { m_relieveTime = time; }
    int32_t GetFlushLineTimeOnEntry() const { return m_flushLineTimeOnEntry; }
    void SetFlushLineTimeOnEntry(int32_t time) { m_flushLineTimeOnEntry = time; }
    int32_t GetValveDelay() const { return m_valveDelay; }
    void SetValveDelay(int32_t delay) { m_valveDelay = delay; }
    int32_t GetEmptyChamberTime() const { return m_emptyChamberTime; }
    void SetEmptyChamberTime(int32_t time) { m_emptyChamberTime = time; }
    double GetValveDeadSpace() const { return m_valveDeadSpace; }
    void SetValveDeadSpace(double deadSpace) { m_valveDeadSpace = deadSpace; }
    double GetSyringeDeadSpace() const { return m_syringeDeadSpace; }
    void SetSyringeDeadSpace(double deadSpace) { m_syringeDeadSpace = deadSpace; }

    // Plethysmograph delays in samples and calibration pump volume.
    int32_t GetMouthDelaySamples() const { return m_mouthDelaySamples; }
    void SetMouthDelaySamples(int32_t samples) { m_mouthDelaySamples = samples; }
    int32_t GetBoxDelaySamples() const { return m_boxDelaySamples; }
    void SetBoxDelaySamples(int32_t samples) { m_boxDelaySamples = samples; }
    int32_t GetFlowDelaySamples() const { return m_flowDelaySamples; }
    void SetFlowDelaySamples(int32_t samples) { m_flowDelaySamples = samples; }
    int32_t GetBoxCalPumpVolume() const { return m_boxCalPumpVolume; }
    void SetBoxCalPumpVolume(int32_t volume) { m_boxCalPumpVolume = volume; }

    // Nitrogen washout correction factors.
    double GetN2WashCorrFactorHuman() const { return m_N2WashCorrFactorHuman; }
    void SetN2WashCorrFactorHuman(double factor) { m_N2WashCorrFactorHuman = factor; }
    double GetN2WashCorrFactorSyringe() const { return m_N2WashCorrFactorSyringe; }
    void SetN2WashCorrFactorSyringe(double factor) { m_N2WashCorrFactorSyringe = factor; }

private:
    std::string m_name;
    std::string m_userName;
    QVXStoreKey m_key;
    double m_externalResistance = 0.0;
    double m_externalDeadSpace = 0.0;
    bool m_inactive = false;
    int32_t m_comPort = DefaultComPort;
    int32_t m_comPortBike = DefaultComPort;
    int32_t m_comPortTreadmill = DefaultComPort;
    int32_t m_comPortHRMonitor = DefaultComPort;
    int32_t m_comPortPulseOximeter = DefaultComPort;
    int32_t m_comPortBPCuff = DefaultComPort;
    int32_t m_comPortECG = DefaultComPort;
    int32_t m_comPortWeatherman = DefaultComPort;
    int32_t m_weathermanType = 0;
    QVXStoreKey m_siteKey;
    QVXHardware m_hardware;
    int32_t m_autoLogoutTime = DefaultAutoLogoutTime;
    int32_t m_bikeID = 0;
    int32_t m_treadmillID = 0;
    int32_t m_HRMonitorID = 0;
    int32_t m_BPCuffID = 0;
    int32_t m_pulseOximeterID = 0;
    int32_t m_ECGID = 0;
    int32_t m_preLineFlushTime = 0;
    int32_t m_relieveTime = 0;
    int32_t m_flushLineTimeOnEntry = 0;
    int32_t m_valveDelay = 0;
    int32_t m_emptyChamberTime = 0;
    double m_valveDeadSpace = 0.0;
    double m_syringeDeadSpace = DefaultSyringeDeadSpace;
    int32_t m_mouthDelaySamples = 0;
    int32_t m_boxDelaySamples = 0;
    int32_t m_flowDelaySamples = 0;
    int32_t m_boxCalPumpVolume = 0;
    double m_N2WashCorrFactorHuman = 0.0;
    double m_N2WashCorrFactorSyringe = 0.0;
};
