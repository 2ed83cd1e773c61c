#pragma once

#include "QVXErgometerController.h"

class QVXExProtocol;
class QVXExProtocolStagesCollection;
class QVXExternalDevice;

// A treadmill the hardware manager drives (the exercise controller turns the
// set-points into analog outputs and switches the belt by the state), or,
// without an external device, a simulation that follows its set-points.
class QVXTreadmillController : public QVXErgometerController
{
public:
    static constexpr int SPEED_VARIABLE = 1072;
    static constexpr int GRADE_VARIABLE = 1070;

    QVXTreadmillController(const QVXExternalDevice* device, QVXExProtocol* protocol);
    ~QVXTreadmillController() override = default;

    double GetMinimum(int channel) override;
    double GetMaximum(int channel) override;
    void SetMinimum(int channel, double value) override;
    void SetMaximum(int channel, double value) override;
    double GetUnitsPerVolt(int channel) override;
    void SetUnitsPerVolt(int channel, double value) override;
    double GetSetpoint(int channel) override;
    double GetMeasured(int channel) override;
    void SetMeasured(int channel, int32_t reading) override;
    void GoToStage(int stage) override;
    void SetupRamp(double walkingSpeedKph, double METs, int seconds) override;
    bool Initialize(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                    void* notifyContext) override;
    bool Start() override;
    bool Stop() override;
    bool Reset() override;
    bool RampStep(int seconds) override;
    bool SetSetpoint(int channel, double value) override;

    // The ramp profile at second t: speed in mph, grade in percent.
    double RampSpeed(int seconds);
    double RampGrade(int seconds);

private:
    QVXExProtocolStagesCollection* m_stages = nullptr;
    double m_speedUnitsPerVolt = 1.0;
    double m_minimumSpeed = 0.0;
    double m_maximumSpeed = 20.0;
    double m_speedSetpoint = 0.0;
    double m_measuredSpeed = 0.0;
    double m_gradeUnitsPerVolt = 1.0;
    double m_minimumGrade = 0.0;
    double m_maximumGrade = 25.0;
    double m_gradeSetpoint = 0.0;
    double m_measuredGrade = 0.0;
    int32_t m_stageCount = 0;
    QVXExProtocol* m_protocol = nullptr;
    QVXErgometerTreadmillRamp m_ramp;
};
