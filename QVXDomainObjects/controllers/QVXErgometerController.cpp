#include "QVXErgometerController.h"

#include "QVXExProtocol.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr double KPH_PER_MPH = 1.609344;

// Ramp limits: seconds, METs.
constexpr int MINIMUM_RAMP_SECONDS = 60;
constexpr int MAXIMUM_RAMP_SECONDS = 5940;
constexpr double MINIMUM_RAMP_METS = 2.0;
constexpr double MAXIMUM_RAMP_METS = 30.0;

// Work in thousandths of a MET: the base at the lowest speed, per tenth of
// mph while walking, per tenth of mph while running, and per tenth of a
// percent of grade for each tenth of mph of walking speed.
constexpr double BASE_WORK = 1000.0;
constexpr double WORK_PER_WALKING_TENTH = 80.0;
constexpr double WORK_PER_RUNNING_TENTH = 410.0;
constexpr double GRADE_WORK_PER_SPEED_TENTH = 1.375;
} // namespace

double QVXErgometerController::GetMinimum(int)
{
    return 0.0;
}

double QVXErgometerController::GetMaximum(int)
{
    return 0.0;
}

double QVXErgometerController::GetUnitsPerVolt(int)
{
    return 1.0;
}

void QVXErgometerController::SetDeviceID(int deviceID)
{
    auto guard = Lock();
    m_externalDeviceID = deviceID;
}

double QVXErgometerController::GetSetpoint(int)
{
    return 0.0;
}

double QVXErgometerController::GetMeasured(int)
{
    return 0.0;
}

void QVXErgometerController::Poll() {}

int QVXErgometerController::GetState()
{
    return m_state.load();
}

int QVXErgometerController::SetState(int state)
{
    m_state.store(state);
    return state;
}

int QVXErgometerController::GetType()
{
    return m_type;
}

bool QVXErgometerController::ChangeState(int expected, int desired)
{
    int32_t current = expected;
    return m_state.compare_exchange_strong(current, desired);
}

double QVXErgometerController::ConvertMPHToKPH(double mph)
{
    return RoundedToDecimals(mph * KPH_PER_MPH, 1);
}

double QVXErgometerController::ConvertKPHToMPH(double kph)
{
    return RoundedToDecimals(kph / KPH_PER_MPH, 1);
}

void QVXErgometerController::PauseAfterCommand() const
{
    PauseFor(m_commandPause);
}

void QVXErgometerController::PauseFor(std::chrono::milliseconds pause) const
{
    if (pause.count() > 0 && m_commandPause.count() > 0)
        std::this_thread::sleep_for(pause);
}

double QVXErgometerController::ClampToLimits(double value, double minimum, double maximum)
{
    minimum = std::min(minimum, maximum);
    if (std::isnan(value))
        return minimum;
    return std::clamp(value, minimum, maximum);
}

void QVXErgometerController::TakeStages(QVXExProtocol* protocol, QVXExProtocolStagesCollection*& stages,
                                        int32_t& stageCount)
{
    stages = protocol != nullptr ? &protocol->GetStages() : nullptr;
    stageCount = stages != nullptr ? stages->GetCount() : 0;
}

const QVXExProtocolStage* QVXErgometerController::StageAt(const QVXExProtocolStagesCollection* stages,
                                                          int stageCount, int stage)
{
    if (stages == nullptr)
        return nullptr;
    stageCount = std::min(stageCount, stages->GetCount());
    if (stageCount <= 0)
        return nullptr;
    return stages->GetItemAs(std::clamp(stage, 1, stageCount) - 1);
}

void QVXErgometerTreadmillRamp::Setup(double walkingSpeedKph, double METs, int seconds,
                                      double minimumSpeedKph, double maximumSpeedKph)
{
    m_seconds = std::clamp(seconds, MINIMUM_RAMP_SECONDS, MAXIMUM_RAMP_SECONDS);
    m_minimumMPH = QVXErgometerController::ConvertKPHToMPH(minimumSpeedKph);
    m_maximumMPH = QVXErgometerController::ConvertKPHToMPH(maximumSpeedKph);
    m_walkingSpeedTenths = QVXErgometerController::ConvertKPHToMPH(walkingSpeedKph) * 10.0;
    if (m_walkingSpeedTenths < m_minimumMPH * 10.0)
        m_walkingSpeedTenths = m_minimumMPH * 10.0;
    else if (m_walkingSpeedTenths > m_maximumMPH * 10.0)
        m_walkingSpeedTenths = m_maximumMPH * 10.0;
    if (METs < MINIMUM_RAMP_METS)
        METs = MINIMUM_RAMP_METS;
    else if (METs > MAXIMUM_RAMP_METS)
        METs = MAXIMUM_RAMP_METS;
    m_W0 = m_minimumMPH * 10.0 * WORK_PER_WALKING_TENTH + BASE_WORK;
    m_D = METs * 1000.0 - m_W0;
}

void QVXErgometerTreadmillRamp::Walk(int seconds, double maximumGrade, bool speedProfile, double& speedTenths,
                                     double& gradeTenths) const
{
    speedTenths = m_minimumMPH * 10.0;
    gradeTenths = 0.0;
    const double target = m_W0 + (double(seconds) / double(m_seconds)) * m_D;
    double work = m_W0;
    while (work < target)
    {
        if (speedProfile && speedTenths >= m_maximumMPH * 10.0)
            break;
        if (speedTenths < m_walkingSpeedTenths)
        {
            speedTenths += 1.0;
            work += WORK_PER_WALKING_TENTH;
        }
        else if (gradeTenths < maximumGrade * 10.0)
        {
            gradeTenths += 1.0;
            work += m_walkingSpeedTenths * GRADE_WORK_PER_SPEED_TENTH;
        }
        else if (speedProfile)
        {
            speedTenths += 1.0;
            work += WORK_PER_RUNNING_TENTH;
        }
        else
            break;
    }
}

double QVXErgometerTreadmillRamp::RampSpeed(int seconds, double maximumGrade) const
{
    if (seconds <= 0 || m_seconds <= 0)
        return m_minimumMPH;
    double speedTenths = 0.0;
    double gradeTenths = 0.0;
    Walk(seconds, maximumGrade, true, speedTenths, gradeTenths);
    return speedTenths * 0.1;
}

double QVXErgometerTreadmillRamp::RampGrade(int seconds, double maximumGrade) const
{
    if (seconds <= 0 || m_seconds <= 0)
        return 0.0;
    double speedTenths = 0.0;
    double gradeTenths = 0.0;
    Walk(seconds, maximumGrade, false, speedTenths, gradeTenths);
    return gradeTenths * 0.1;
}
