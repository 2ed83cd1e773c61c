#pragma once

#include "QVXAlarmSet.h"
#include "QVXBreathThreshold.h"
#include "QVXConfig.h"
#include "QVXDomainObject.h"
#include "QVXExProtocol.h"
#include "QVXStoreKey.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

// The named set-up an exercise or metabolic test runs with: its type, the
// default protocol, alarms, breath limits, table layouts, dead spaces and
// which outside inputs take part. It owns full copies of what it refers to;
// the data store fills in only their keys from the script's row.
class QVXGXScript : public QVXDomainObject
{
public:
    // Outside inputs, indexes of GetGXInput and SetGXInput.
    static constexpr int BikeInput = 0;
    static constexpr int TreadmillInput = 1;
    static constexpr int BloodPressureInput = 2;
    static constexpr int HeartRateInput = 3;
    static constexpr int PulseOximeterInput = 4;
    static constexpr int ECGInput = 5;
    static constexpr int GXInputCount = 6;

    // Validation codes.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t BxBConfigMissing = 3;
    static constexpr int32_t SummaryConfigMissing = 4;
    static constexpr int32_t BreathThresholdMissing = 5;
    static constexpr int32_t ExProtocolMissing = 6;

    // An inspired CO2 fraction that was not given (a null column).
    static constexpr double FICO2NotGiven = std::numeric_limits<double>::max();

    static constexpr double DefaultExtDeadSpace = 20.0;
    static constexpr double DefaultMechDeadSpace = 85.0;

    QVXGXScript();
    QVXGXScript(const QVXGXScript& other) = default;
    QVXGXScript& operator=(const QVXGXScript& other) = default;
    ~QVXGXScript() override = default;

    // No key or name, type 0, the owned records cleared, the flags and
    // numbers 0, the default dead spaces, available, only the bicycle input.
    void Clear() override;
    // A name, both table layouts and a breath threshold; bicycle and
    // treadmill scripts (types 0 and 4) also need a default protocol. The
    // owned records themselves are not validated, and no alarm set is needed.
    bool Validate(QVXValidationError& error) const override;
    // IsModified stays the base's, the own flag only: the owned records are
    // not asked.

    // Reported, and false, for an index outside 0 .. 5.
    bool GetGXInput(int index) const;
    // Reported, and nothing changes, for an index outside 0 .. 5.
    void SetGXInput(int index, bool value);

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int32_t GetScriptType() const { return m_scriptType; }
    void SetScriptType(int32_t scriptType) { m_scriptType = scriptType; }
    QVXAlarmSet& GetAlarmSet() { return m_alarmSet; }
    const QVXAlarmSet& GetAlarmSet() const { return m_alarmSet; }
    QVXBreathThreshold& GetBreathThreshold() { return m_breathThreshold; }
    const QVXBreathThreshold& GetBreathThreshold() const { return m_breathThreshold; }
    QVXExProtocol& GetDefExProtocol() { return m_defExProtocol; }
    const QVXExProtocol& GetDefExProtocol() const { return m_defExProtocol; }
    QVXConfig& GetDefBxBConfig() { return m_defBxBConfig; }
    const QVXConfig& GetDefBxBConfig() const { return m_defBxBConfig; }
    QVXConfig& GetDefSummaryConfig() { return m_defSummaryConfig; }
    const QVXConfig& GetDefSummaryConfig() const { return m_defSummaryConfig; }
    uint8_t GetNICO() const { return m_NICO; }
    void SetNICO(uint8_t NICO) { m_NICO = NICO; }
    uint8_t GetFVL() const { return m_FVL; }
    void SetFVL(uint8_t FVL) { m_FVL = FVL; }
    uint8_t GetSoundAlarms() const { return m_soundAlarms; }
    void SetSoundAlarms(uint8_t soundAlarms) { m_soundAlarms = soundAlarms; }
    // False once the user deleted the script; its row stays.
    bool IsAvailable() const { return m_available; }
    void SetAvailable(bool available) { m_available = available; }
    int32_t GetBorgScale() const { return m_borgScale; }
    void SetBorgScale(int32_t borgScale) { m_borgScale = borgScale; }
    int32_t GetBPFreq() const { return m_BPFreq; }
    void SetBPFreq(int32_t BPFreq) { m_BPFreq = BPFreq; }
    double GetExtDeadSpace() const { return m_extDeadSpace; }
    void SetExtDeadSpace(double extDeadSpace) { m_extDeadSpace = extDeadSpace; }
    double GetMechDeadSpace() const { return m_mechDeadSpace; }
    void SetMechDeadSpace(double mechDeadSpace) { m_mechDeadSpace = mechDeadSpace; }
    // FICO2NotGiven when the script gives none.
    double GetFICO2() const { return m_FICO2; }
    void SetFICO2(double FICO2) { m_FICO2 = FICO2; }

private:
    static bool IsGXInputIndex(int index) { return index >= 0 && index < GXInputCount; }

    QVXStoreKey m_key;
    std::string m_name;
    int32_t m_scriptType = 0;
    QVXAlarmSet m_alarmSet;
    QVXBreathThreshold m_breathThreshold;
    QVXExProtocol m_defExProtocol;
    QVXConfig m_defBxBConfig;
    QVXConfig m_defSummaryConfig;
    uint8_t m_NICO = 0;
    uint8_t m_FVL = 0;
    uint8_t m_soundAlarms = 0;
    bool m_available = true;
    int32_t m_borgScale = 0;
    int32_t m_BPFreq = 0;
    double m_extDeadSpace = DefaultExtDeadSpace;
    double m_mechDeadSpace = DefaultMechDeadSpace;
    double m_FICO2 = 0.0;
    std::array<uint8_t, GXInputCount> m_GXInputs{};
};
