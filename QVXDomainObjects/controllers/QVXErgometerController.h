#pragma once

#include "QVXErgometerDriverApi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

class QVXExProtocol;
class QVXExProtocolStage;
class QVXExProtocolStagesCollection;

// The exercise device of a gas-exchange test: a bike (channel 0 power in
// watts, channel 1 cadence in rpm) or a treadmill (channel 0 speed in km/h,
// channel 1 grade in percent). The screen and the exercise controller's
// worker both call it; every operation runs under the controller's lock.
class QVXErgometerController
{
public:
    enum ERGOMETER_STATE : int32_t
    {
        StateStopped = 0,
        StateRunning = 2,
        StateStartRequested = 4,
        StateStopRequested = 8
    };
    enum ERGOMETER_TYPE : int32_t
    {
        TypeBike = 1,
        TypeTreadmill = 2
    };

    // Pause after each command to a device, so a driver is never flooded.
    static constexpr std::chrono::milliseconds DEFAULT_COMMAND_PAUSE{10};

    QVXErgometerController() = default;
    QVXErgometerController(const QVXErgometerController&) = delete;
    QVXErgometerController& operator=(const QVXErgometerController&) = delete;
    virtual ~QVXErgometerController() = default;

    virtual double GetMinimum(int channel);
    virtual double GetMaximum(int channel);
    virtual void SetMinimum(int channel, double value) = 0;
    virtual void SetMaximum(int channel, double value) = 0;
    virtual double GetUnitsPerVolt(int channel);
    virtual void SetUnitsPerVolt(int channel, double value) = 0;
    virtual void SetDeviceID(int deviceID);
    virtual double GetSetpoint(int channel);
    virtual double GetMeasured(int channel);
    // A reading as an integer: thousandths of the unit from the hardware
    // manager, the driver's own units from a driver library.
    virtual void SetMeasured(int channel, int32_t reading) = 0;
    virtual void Poll();
    virtual int GetState();
    virtual int SetState(int state);
    // Stage n (1-based) of the exercise protocol.
    virtual void GoToStage(int stage) = 0;
    virtual void SetupRamp(double rate, double METs, int seconds) = 0;
    // The program's folder (the driver folder lies beneath it), the serial
    // port of the device and where the driver posts its notifications.
    virtual bool Initialize(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                            void* notifyContext) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Reset() = 0;
    virtual bool RampStep(int seconds) = 0;
    virtual bool SetSetpoint(int channel, double value) = 0;
    virtual int GetType();

    // Moves the state on only when it still is the expected one, so a stop
    // requested meanwhile is never overwritten by a running state.
    bool ChangeState(int expected, int desired);

    // Holds a set-point to its limits; when the limits cross the maximum
    // wins, and a value that is not a number becomes the minimum.
    static double ClampToLimits(double value, double minimum, double maximum);
    // Speeds through the speed variable's units, rounded to one decimal.
    static double ConvertMPHToKPH(double mph);
    static double ConvertKPHToMPH(double kph);

    // A pause of 0 turns every pause off (tests run without them).
    void SetCommandPause(std::chrono::milliseconds pause) { m_commandPause = pause; }
    int GetExternalDeviceID() const { return m_externalDeviceID; }
    bool IsDevicePresent() const { return m_devicePresent != 0; }

protected:
    std::unique_lock<std::recursive_mutex> Lock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_lock);
    }
    void PauseAfterCommand() const;
    void PauseFor(std::chrono::milliseconds pause) const;
    // The protocol's stages and their number; none without a protocol.
    static void TakeStages(QVXExProtocol* protocol, QVXExProtocolStagesCollection*& stages,
                           int32_t& stageCount);
    // Stage n (1-based) held to the protocol's stages; null without stages.
    static const QVXExProtocolStage* StageAt(const QVXExProtocolStagesCollection* stages, int stageCount,
                                             int stage);

    int32_t m_reading0Arrived = 1;
    int32_t m_reading1Arrived = 1;
    int32_t m_devicePresent = 1;
    int32_t m_externalDeviceID = 0;
    std::atomic<int32_t> m_state{StateStopped};
    int32_t m_type = 0;

private:
    mutable std::recursive_mutex m_lock;
    std::chrono::milliseconds m_commandPause = DEFAULT_COMMAND_PAUSE;
};

// The treadmill ramp: from the lowest speed, walk up to the walking speed,
// then climb the grade, then (speed only) run faster, until the work in
// thousandths of a MET reaches its share of the target at second t.
class QVXErgometerTreadmillRamp
{
public:
    // Speeds in km/h, grades in percent.
    void Setup(double walkingSpeedKph, double METs, int seconds, double minimumSpeedKph,
               double maximumSpeedKph);
    // Speed in mph and grade in percent at second t.
    double RampSpeed(int seconds, double maximumGrade) const;
    double RampGrade(int seconds, double maximumGrade) const;

    int GetSeconds() const { return m_seconds; }
    double GetWalkingSpeedTenths() const { return m_walkingSpeedTenths; }
    double GetW0() const { return m_W0; }
    double GetD() const { return m_D; }
    double GetMinimumMPH() const { return m_minimumMPH; }
    double GetMaximumMPH() const { return m_maximumMPH; }

private:
    void Walk(int seconds, double maximumGrade, bool speedProfile, double& speedTenths,
              double& gradeTenths) const;

    int32_t m_seconds = 0;
    double m_minimumMPH = 0.0;
    double m_maximumMPH = 0.0;
    double m_walkingSpeedTenths = 0.0;
    double m_D = 0.0;
    double m_W0 = 0.0;
};
