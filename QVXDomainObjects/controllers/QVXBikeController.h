/*
 * Declares an ergometer controller that keeps the load, its limits and the latest readings of a
 * bike by channel number, power being the one that can be set. Stage and ramp calls change the
 * set-point, which the measured power copies directly when there is no device.
 */
#pragma once

#include "QVXErgometerController.h"

class QVXExProtocol;
class QVXExProtocolStagesCollection;
class QVXExternalDevice;

// A bike the hardware manager drives, or, without an external device, a
// simulation whose measured power follows its set-point.
class QVXBikeController : public QVXErgometerController
{
public:
    static constexpr int POWER_VARIABLE = 1073;

    QVXBikeController(const QVXExternalDevice* device, QVXExProtocol* protocol);
    ~QVXBikeController() override = default;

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
    void SetupRamp(double wattsPerMinute, double METs, int seconds) override;
    bool Initialize(const std::string& executablePath, int comPort, QVXErgometerDriverNotify notify,
                    void* notifyContext) override;
    bool Start() override;
    bool Stop() override;
    bool Reset() override;
    bool RampStep(int seconds) override;
    bool SetSetpoint(int channel, double value) override;

private:
    double m_powerUnitsPerVolt = 1.0;
    double m_rampRate = 0.0;
    // Both limits apply as they stand when no power channel supplies others; a later change
    // touches the set-point only at the next SetSetpoint.
    double m_minimumPower = 0.0;
    double m_maximumPower = 1000.0;
    double m_powerSetpoint = 0.0;
    double m_measuredPower = 0.0;
    double m_measuredCadence = 0.0;
    int32_t m_stageCount = 0;
    // Raw pointers that the defaulted destructor leaves alone, so this class does not delete them.
    QVXExProtocol* m_protocol = nullptr;
    QVXExProtocolStagesCollection* m_stages = nullptr;
};
