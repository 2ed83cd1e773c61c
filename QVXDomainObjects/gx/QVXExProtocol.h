#pragma once

#include "QVXDomainObject.h"
#include "QVXExProtocolStagesCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// How a gas-exchange test loads the patient: a ramp, defined by a few
// numbers, or a list of exercise stages followed by recovery stages.
class QVXExProtocol : public QVXDomainObject
{
public:
    enum EX_DEVICE_TYPE : int32_t
    {
        Treadmill = 0,
        BicycleErgometer = 1
    };

    // Validation codes; the stages add their own.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t InvalidDeviceType = 2;
    static constexpr int32_t NoExerciseStageFirst = 7;
    static constexpr int32_t NegativeRampMETs = 8;
    static constexpr int32_t NoRampSpeed = 9;
    static constexpr int32_t NoRampTime = 10;
    static constexpr int32_t NoRampWatts = 11;

    // What CountStagesOfType1 answers for a ramp, which has no stage count.
    static constexpr int RampStageCount = 999;
    static constexpr int32_t DefaultFreewheelTime = 120;

    QVXExProtocol();
    QVXExProtocol(const QVXExProtocol& other) = default;
    QVXExProtocol& operator=(const QVXExProtocol& other) = default;
    ~QVXExProtocol() override = default;

    // No name, no key, a treadmill ramp with every ramp value 0, the default
    // freewheel time, no stages, available.
    void Clear() override;
    // A name and a known device; a staged protocol starts with an exercise
    // stage, a treadmill ramp needs METs of 0 or more, a speed and a time,
    // an ergometer ramp a work rate. Then the stages.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the stages changed.
    bool IsModified() const override;

    // 999 for a ramp, else the number of exercise stages.
    int CountStagesOfType1() const;
    // The number of recovery stages.
    int CountStagesOfType2() const;
    // Whether the current stage ends its exercise or recovery block: it is
    // at or past the last stage, or the next one is of the other type. A
    // current index before the first stage is reported and gives false.
    bool IsLastStageOfType() const;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetDeviceType() const { return m_deviceType; }
    void SetDeviceType(int32_t deviceType) { m_deviceType = deviceType; }
    bool IsRamp() const { return m_ramp; }
    void SetRamp(bool ramp) { m_ramp = ramp; }
    double GetRampWatts() const { return m_rampWatts; }
    void SetRampWatts(double rampWatts) { m_rampWatts = rampWatts; }
    double GetRampMETs() const { return m_rampMETs; }
    void SetRampMETs(double rampMETs) { m_rampMETs = rampMETs; }
    double GetRampSpeed() const { return m_rampSpeed; }
    void SetRampSpeed(double rampSpeed) { m_rampSpeed = rampSpeed; }
    int32_t GetRampTime() const { return m_rampTime; }
    void SetRampTime(int32_t rampTime) { m_rampTime = rampTime; }
    int32_t GetFreewheelTime() const { return m_freewheelTime; }
    void SetFreewheelTime(int32_t freewheelTime) { m_freewheelTime = freewheelTime; }
    QVXExProtocolStagesCollection& GetStages() { return m_stages; }
    const QVXExProtocolStagesCollection& GetStages() const { return m_stages; }
    // False once the user deleted the protocol; its row stays.
    bool IsAvailable() const { return m_available; }
    void SetAvailable(bool available) { m_available = available; }

private:
    int CountStagesOfType(int32_t stageType) const;

    std::string m_name;
    QVXStoreKey m_key;
    int32_t m_deviceType = Treadmill;
    bool m_ramp = true;
    double m_rampWatts = 0.0;
    double m_rampMETs = 0.0;
    double m_rampSpeed = 0.0;
    int32_t m_rampTime = 0;
    int32_t m_freewheelTime = DefaultFreewheelTime;
    QVXExProtocolStagesCollection m_stages;
    bool m_available = true;
};
