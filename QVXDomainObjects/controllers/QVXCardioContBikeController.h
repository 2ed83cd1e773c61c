#pragma once

#include "QVXCardioContController.h"

#include <chrono>
#include <optional>

class QVXExProtocol;
class QVXExProtocolStagesCollection;

// A bike ergometer driven through its driver library: the braking load is
// commanded in whole watts, power and cadence readings arrive through the
// screen. Every load sent is held to the bike's power limits.
class QVXCardioContBikeController : public QVXCardioContController
{
public:
    static constexpr int POWER_VARIABLE = 1073;
    static constexpr int CADENCE_VARIABLE = 1132;
    // A bike with this id has no driver library.
    static constexpr int NO_DRIVER_DEVICE_ID = 17;
    // A cadence request unanswered this long resets the driver.
    static constexpr std::chrono::milliseconds DEFAULT_CADENCE_TIMEOUT{5000};
    // Pause between the power range and the first load after a start.
    static constexpr std::chrono::milliseconds START_PAUSE{100};

    QVXCardioContBikeController(const QVXExternalDevice* device, QVXExProtocol* protocol);
    ~QVXCardioContBikeController() override;

    double GetMinimum(int channel) override;
    double GetMaximum(int channel) override;
    void SetMinimum(int channel, double value) override;
    void SetMaximum(int channel, double value) override;
    void SetUnitsPerVolt(int channel, double value) override;
    void SetDeviceID(int deviceID) override;
    double GetSetpoint(int channel) override;
    double GetMeasured(int channel) override;
    void SetMeasured(int channel, int32_t reading) override;
    int GetState() override;
    void GoToStage(int stage) override;
    void SetupRamp(double wattsPerMinute, double METs, int seconds) override;
    bool Initialize(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                    void* notifyContext) override;
    bool Start() override;
    bool Stop() override;
    bool Reset() override;
    bool RampStep(int seconds) override;
    bool SetSetpoint(int channel, double value) override;
    // Kept for callers of the driver interface; does nothing.
    virtual bool Notify(int32_t first, int32_t second);

    void SetCadenceTimeout(std::chrono::milliseconds timeout) { m_cadenceTimeout = timeout; }

private:
    std::vector<EntryPoint> FamilyEntries();
    bool IsDriverReady() const { return IsDevicePresent() && IsLibraryLoaded(); }
    // Sends a load in whole watts, never above the maximum.
    bool SendLoad(double watts);

    QVXErgometerSetLoad m_SetLoad = nullptr;
    QVXErgometerGetLoad m_GetLoad = nullptr;
    QVXErgometerGetRPM m_GetRPM = nullptr;
    QVXErgometerGetMinMaxWatt m_GetMinMaxWatt = nullptr;
    QVXErgometerSetMinMaxWatt m_SetMinMaxWatt = nullptr;
    int32_t m_stageCount = 0;
    QVXExProtocol* m_protocol = nullptr;
    QVXExProtocolStagesCollection* m_stages = nullptr;
    int32_t m_cadenceReading = 0;
    int32_t m_powerReading = 0;
    double m_rampRate = 0.0;
    double m_powerSetpoint = 0.0;
    double m_minimumPower = 0.0;
    double m_maximumPower = 500.0;
    double m_minimumChannel1 = 0.0;
    double m_maximumChannel1 = 100.0;
    // When the outstanding cadence request went out; empty before the first.
    std::optional<std::chrono::steady_clock::time_point> m_cadenceRequestTime;
    std::chrono::milliseconds m_cadenceTimeout = DEFAULT_CADENCE_TIMEOUT;
};
