/*
 * Gives typed access to the version and device count, which the constructor adds as entries 0 and
 * 1.
 */
#pragma once

#include "QVXVKTRSettings.h"

// The header section of a record/playback file.
class KRPFileHdrSettings : public QVXVKTRSettings
{
public:
    KRPFileHdrSettings();
    double GetVersion() const { return GetDouble(0); }
    void SetVersion(double version) { SetDouble(0, version); }
    int GetNumDevices() const { return GetInt(1); }
    void SetNumDevices(int count) { SetInt(1, count); }
};
