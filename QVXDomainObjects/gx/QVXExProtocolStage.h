#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

// One stage of a staged exercise protocol: how long it lasts and the speed,
// grade or work rate the device holds meanwhile.
class QVXExProtocolStage : public QVXDomainObject
{
public:
    // Stage types.
    static constexpr int32_t ExerciseStage = 1;
    static constexpr int32_t RecoveryStage = 2;

    // Validation codes.
    static constexpr int32_t NegativeSpeed = 3;
    static constexpr int32_t NegativeWatts = 4;
    static constexpr int32_t NoDuration = 5;

    static constexpr int32_t DefaultDuration = 60;

    QVXExProtocolStage();
    QVXExProtocolStage(const QVXExProtocolStage& other) = default;
    QVXExProtocolStage& operator=(const QVXExProtocolStage& other) = default;
    ~QVXExProtocolStage() override = default;

    // No key, an exercise stage of the default duration, every value 0.
    void Clear() override;
    // The error's item index becomes the stage index first, so a stage
    // checked on its own names itself. Then: a duration, a speed and a work
    // rate of 0 or more. Negative grades are allowed.
    bool Validate(QVXValidationError& error) const override;
    // Never modified on its own: the protocol and its stages collection
    // track the changes.
    bool IsModified() const override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetStageType() const { return m_stageType; }
    void SetStageType(int32_t stageType) { m_stageType = stageType; }
    int32_t GetDuration() const { return m_duration; }
    void SetDuration(int32_t duration) { m_duration = duration; }
    double GetSpeed() const { return m_speed; }
    void SetSpeed(double speed) { m_speed = speed; }
    double GetGrade() const { return m_grade; }
    void SetGrade(double grade) { m_grade = grade; }
    double GetWatts() const { return m_watts; }
    void SetWatts(double watts) { m_watts = watts; }
    int32_t GetStageIndex() const { return m_stageIndex; }
    void SetStageIndex(int32_t stageIndex) { m_stageIndex = stageIndex; }

private:
    QVXStoreKey m_key;
    int32_t m_stageType = ExerciseStage;
    int32_t m_duration = DefaultDuration;
    double m_speed = 0.0;
    double m_grade = 0.0;
    double m_watts = 0.0;
    int32_t m_stageIndex = 0;
};
