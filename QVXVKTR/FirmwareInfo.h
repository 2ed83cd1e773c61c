#pragma once

#include "QVXVKTRSettings.h"

// One firmware record of an instrument, as it travels in record/playback
// files.
class FirmwareInfo : public QVXVKTRSettings
{
public:
    FirmwareInfo();
    void SetDefaults();
};
