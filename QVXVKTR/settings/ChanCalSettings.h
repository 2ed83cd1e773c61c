#pragma once

#include "QVXIOCapabilities.h"
#include "QVXVKTRSettings.h"

#include <vector>

// The stored calibration of a device's channels: section "ChanCalSettings",
// per channel an offset, a gain list and a delay.
class ChanCalSettings : public QVXVKTRSettings
{
public:
    ChanCalSettings();
    ~ChanCalSettings() override;
    // Entry 0 DevIdx, then the entries of every channel the capabilities
    // report (all 256 without capabilities). Only values that differ from
    // their defaults are stored.
    void Init(const QVXIOCapabilities* capabilities);
    void SetDevIdx(int index) { SetInt(0, index); }

    double GetOffset(int channelId) const;
    void SetOffset(int channelId, double offset);
    void GetGains(int channelId, std::vector<double>& gains) const;
    // An empty list restores the default "1.0".
    void SetGains(int channelId, const std::vector<double>& gains);
    double GetDelay(int channelId) const;
    void SetDelay(int channelId, double delay);
    int GetDevIdx() const { return GetInt(0); }
};
