#pragma once

#include "QVXCardioContController.h"

class QVXExProtocol;
class QVXExProtocolStagesCollection;

// A treadmill driven through its driver library. Readings arrive through
// the screen, one request per channel at a time; stages and the ramp are
// sent as speed and elevation commands.
class QVXCardioContTMController : public QVXCardioContController
{
public:
    static constexpr int SPEED_VARIABLE = 1072;
    static constexpr int GRADE_VARIABLE = 1070;
    // A treadmill with this id has no driver library.
    static constexpr int NO_DRIVER_DEVICE_ID = 18;

    QVXCardioContTMController(const QVXExternalDevice* device, QVXExProtocol* protocol);
    ~QVXCardioContTMController() override;

    double GetMinimum(int channel) override;
    double GetMaximum(int channel) override;
    void SetMinimum(int channel, double value) override;
    void SetMaximum(int channel, double value) override;
    void SetUnitsPerVolt(int channel, double value) override;
    void SetDeviceID(int deviceID) override;
    double GetSetpoint(int channel) override;
    double GetMeasured(int channel) override;
    void SetMeasured(int channel, int32_t reading) override;
    void Poll() override;
    int GetState() override;
    void GoToStage(int stage) override;
    void SetupRamp(double walkingSpeedKph, double METs, int seconds) override;
    bool Initialize(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                    void* notifyContext) override;
    bool Start() override;
    bool Stop() override;
    bool Reset() override;
    bool RampStep(int seconds) override;
    bool SetSetpoint(int channel, double value) override;
    // Kept for callers of the driver interface; does nothing.
    virtual bool Notify(int32_t first, int32_t second);

    // The ramp profile at second t: speed in mph, grade in percent.
    double RampSpeed(int seconds);
    double RampGrade(int seconds);

private:
    enum QueuedKind : int32_t
    {
        QueuedSpeed = 0,
        QueuedElevation = 1
    };

    std::vector<EntryPoint> FamilyEntries();
    bool IsDriverReady() const { return IsDevicePresent() && IsLibraryLoaded(); }
    bool SendSpeed(double speedKph);
    bool SendElevation(double gradePercent);

    QVXErgometerSetSpeed m_SetSpeed = nullptr;
    QVXErgometerGetSpeed m_GetSpeed = nullptr;
    QVXErgometerSetElevation m_SetElevation = nullptr;
    QVXErgometerGetElevation m_GetElevation = nullptr;
    QVXErgometerGetMinMaxSpeed m_GetMinMaxSpeed = nullptr;
    QVXErgometerGetMinMaxElevation m_GetMinMaxElevation = nullptr;
    QVXErgometerSetMinMaxSpeed m_SetMinMaxSpeed = nullptr;
    QVXErgometerSetMinMaxElevation m_SetMinMaxElevation = nullptr;
    int32_t m_stageCount = 0;
    QVXExProtocol* m_protocol = nullptr;
    QVXExProtocolStagesCollection* m_stages = nullptr;
    // Speed in thousandths of km/h, grade in tenths of a percent.
    int32_t m_speedReading = 0;
    int32_t m_gradeReading = 0;
    QVXErgometerTreadmillRamp m_ramp;
    double m_speedSetpoint = 0.0;
    double m_minimumSpeed = 1.5;
    double m_maximumSpeed = 10.0;
    double m_gradeSetpoint = 0.0;
    double m_minimumGrade = 0.0;
    double m_maximumGrade = 22.0;
    bool m_commandQueued = false;
    int32_t m_queuedKind = QueuedSpeed;
    int32_t m_queuedValue = 0;
};
