#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// The acceptance limits with which a gas-exchange test discards implausible
// breaths. A new threshold holds the same limits as a cleared test record.
class QVXBreathThreshold : public QVXDomainObject
{
public:
    // Validation codes.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t RERLimitsReversed = 2;
    static constexpr int32_t NegativeTidalVolume = 3;

    // Limits of a new threshold.
    static constexpr double DefaultMinRER = 0.5;
    static constexpr double DefaultMaxRER = 2.6;
    static constexpr double DefaultMinVO2 = 50.0;
    static constexpr double DefaultMinVCO2 = 50.0;
    static constexpr double DefaultMinTidalVol = 200.0;

    QVXBreathThreshold();
    QVXBreathThreshold(const QVXBreathThreshold& other) = default;
    QVXBreathThreshold& operator=(const QVXBreathThreshold& other) = default;
    ~QVXBreathThreshold() override = default;

    // No name, no key, the default limits, active.
    void Clear() override;
    // A name, minimum RER not above maximum RER, a tidal volume of 0 or more.
    bool Validate(QVXValidationError& error) const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    double GetMinRER() const { return m_minRER; }
    void SetMinRER(double minRER) { m_minRER = minRER; }
    double GetMaxRER() const { return m_maxRER; }
    void SetMaxRER(double maxRER) { m_maxRER = maxRER; }
    double GetMinVO2() const { return m_minVO2; }
    void SetMinVO2(double minVO2) { m_minVO2 = minVO2; }
    double GetMinVCO2() const { return m_minVCO2; }
    void SetMinVCO2(double minVCO2) { m_minVCO2 = minVCO2; }
    double GetMinTidalVol() const { return m_minTidalVol; }
    void SetMinTidalVol(double minTidalVol) { m_minTidalVol = minTidalVol; }
    // False once the user deleted the threshold; its row stays.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    std::string m_name;
    QVXStoreKey m_key;
    double m_minRER = DefaultMinRER;
    double m_maxRER = DefaultMaxRER;
    double m_minVO2 = DefaultMinVO2;
    double m_minVCO2 = DefaultMinVCO2;
    double m_minTidalVol = DefaultMinTidalVol;
    bool m_active = true;
};
