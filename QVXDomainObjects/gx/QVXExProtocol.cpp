/*
 * Holds a protocol as ramp values plus a stage list, with m_ramp deciding which of them validation
 * requires and how exercise stages are counted. Change queries and clearing take in the stages,
 * and the end-of-block test relies on the collection's current index.
 */
#include "QVXExProtocol.h"

QVXExProtocol::QVXExProtocol()
{
    Clear();
}

void QVXExProtocol::Clear()
{
    m_name.clear();
    m_key.Clear();
    m_deviceType = Treadmill;
    m_ramp = true;
    m_rampWatts = 0.0;
    m_rampMETs = 0.0;
    m_rampSpeed = 0.0;
    m_rampTime = 0;
    m_freewheelTime = DefaultFreewheelTime;
    m_stages.Clear();
    m_available = true;
    QVXDomainObject::Clear();
}

bool QVXExProtocol::Validate(QVXValidationError& error) const
{
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    if (m_deviceType != Treadmill && m_deviceType != BicycleErgometer)
    {
        error.errorCode = InvalidDeviceType;
        return false;
    }
    if (!m_ramp)
    {
        // The empty test comes first because front() on an empty vector is undefined.
        const std::vector<QVXExProtocolStage>& stages = m_stages.GetItems();
        if (stages.empty() || stages.front().GetStageType() != QVXExProtocolStage::ExerciseStage)
        {
            error.errorCode = NoExerciseStageFirst;
            return false;
        }
    }
    else if (m_deviceType == Treadmill)
    {
        if (m_rampMETs < 0.0)
        {
            error.errorCode = NegativeRampMETs;
            return false;
        }
        if (m_rampSpeed <= 0.0)
        {
            error.errorCode = NoRampSpeed;
            return false;
        }
        if (m_rampTime <= 0)
        {
            error.errorCode = NoRampTime;
            return false;
        }
    }
    else if (m_rampWatts <= 0.0)
    {
        error.errorCode = NoRampWatts;
        return false;
    }
    // Ramps get here too, so stages left in a ramp protocol are still checked.
    return m_stages.Validate(error);
}

bool QVXExProtocol::IsModified() const
{
    return QVXDomainObject::IsModified() || m_stages.IsModified();
}

int QVXExProtocol::CountStagesOfType(int32_t stageType) const
{
    int count = 0;
    for (const QVXExProtocolStage& stage : m_stages.GetItems())
        if (stage.GetStageType() == stageType)
            ++count;
    return count;
}

int QVXExProtocol::CountStagesOfType1() const
{
    if (m_ramp)
        return RampStageCount;
    return CountStagesOfType(QVXExProtocolStage::ExerciseStage);
}

// Unlike the exercise count, this ignores m_ramp and counts what the list holds.
int QVXExProtocol::CountStagesOfType2() const
{
    return CountStagesOfType(QVXExProtocolStage::RecoveryStage);
}

bool QVXExProtocol::IsLastStageOfType() const
{
    // With types 1, 1, 2, index 0 gives false, while index 1 gives true because the next stage is
    // recovery. Index 2 is the last and returns before a next stage is read.
    const int current = m_stages.GetCurrentIndex();
    if (current >= m_stages.GetCount() - 1)
        return true;
    // Reports a missing current stage through the collection's own message.
    const QVXExProtocolStage* currentStage = m_stages.GetCurrentItemAs();
    // An index of -1 in a filled list passes the test above, so this stops it before stage 0 is
    // taken as the next one.
    if (currentStage == nullptr)
        return false;
    const QVXExProtocolStage& nextStage = m_stages.GetItems()[static_cast<size_t>(current) + 1];
    return nextStage.GetStageType() != currentStage->GetStageType();
}
