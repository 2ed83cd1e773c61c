#pragma once

#include "QVXTestController.h"

// Samples the instrument's temperature, barometer and humidity sensors for
// the environmental set-up step, posts the settled live readings five
// times a second (each the mean of the last second) and, when told to
// finish, derives the two offsets and the humidity gain from the last
// readings it posted and the room conditions the operator entered.
class QVXEnvTestController : public QVXTestController
{
public:
    static constexpr int COMMAND_ABORT = 1;
    static constexpr int COMMAND_MEASURE = 41;
    static constexpr int STATUS_ENVIRONMENT = 99;
    // Live readings: wParam the sensor, lParam the value x 1000.
    static constexpr uint32_t MSG_LIVE_VALUE = 0x506;
    static constexpr int IDLE_PAUSE_MS = 100;

    enum Sensor
    {
        Temperature = 0,
        Barometer = 1,
        Humidity = 2
    };

    QVXEnvTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    ~QVXEnvTestController() override;

    bool IsStrictEffortCheck() override { return false; }

    // The reset values, then the room (degrees C, mmHg, percent) and the
    // humidity sensor's offset volts.
    void SetTargets(double targetTemp, double targetBaro, double targetRH, double rhOffsetV);
    // Any other sensor gives 0 and 0.
    void GetCalibration(int sensor, double& offsetV, double& gain) const;
    static double HumidityTempFactor(double tempC);

    void Run() override;

private:
    void ResetCalibration();
    void MeasureEnvironment();

    double m_targetTemp = 0.0;
    double m_tempOffsetV = 0.0;
    double m_tempGain = 0.0;
    double m_targetBaro = 0.0;
    double m_baroOffsetV = 0.0;
    double m_baroGain = 0.0;
    double m_targetRH = 0.0;
    double m_rhOffsetV = 0.8;
    double m_rhGain = 0.0;
};
