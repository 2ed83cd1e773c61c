#pragma once

#include "QVXIOCapabilities.h"
#include "QVXVKTRSettings.h"

// The stored analog outputs of a device: section "DACSettings", per output
// 0..7 its volts and settle time.
class DACSettings : public QVXVKTRSettings
{
public:
    DACSettings();
    ~DACSettings() override;
    // Entry 0 DevIdx, then the entries of every output the capabilities
    // report (all eight without capabilities).
    void Init(const QVXIOCapabilities* capabilities);
    void SetDevIdx(int index) { SetInt(0, index); }

    double GetVolts(int outputId) const;
    void SetVolts(int outputId, double volts);
    double GetSettleTime(int outputId) const;
    void SetSettleTime(int outputId, double seconds);
    int GetDevIdx() const { return GetInt(0); }
};
