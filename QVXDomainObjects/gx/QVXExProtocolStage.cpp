/*
 * Keeps one stage's device values and checks them, reporting the first failure together with the
 * stage's position.
 */
#include "QVXExProtocolStage.h"

QVXExProtocolStage::QVXExProtocolStage()
{
    Clear();
}

void QVXExProtocolStage::Clear()
{
    m_key.Clear();
    m_stageType = ExerciseStage;
    m_duration = DefaultDuration;
    m_speed = 0.0;
    m_grade = 0.0;
    m_watts = 0.0;
    m_stageIndex = 0;
    QVXDomainObject::Clear();
}

bool QVXExProtocolStage::Validate(QVXValidationError& error) const
{
    // Set before the checks, so the index is written even when the stage passes.
    error.itemIndex = m_stageIndex;
    if (m_duration <= 0)
    {
        error.errorCode = NoDuration;
        return false;
    }
    if (m_speed < 0.0)
    {
        error.errorCode = NegativeSpeed;
        return false;
    }
    if (m_watts < 0.0)
    {
        error.errorCode = NegativeWatts;
        return false;
    }
    return true;
}

// This hides the base class's own flag from callers.
bool QVXExProtocolStage::IsModified() const
{
    return false;
}
