#pragma once

#include "QVXDKTRNVRAMContent.h"

// The fixed 256-byte set-up image of version 100: identity, environment
// sensors, flow set-up and gas sensors in four checksummed sections, zero
// bytes up to 256, every byte stored inverted.
class QVXDKTRNVRAMSetup : public QVXDKTRNVRAMContent
{
public:
    static constexpr int VERSION = 100;
    static constexpr int IMAGE_SIZE = 256;

    explicit QVXDKTRNVRAMSetup(int hwType) : QVXDKTRNVRAMContent(hwType) {}

    void BuildImage(int version, std::vector<uint8_t>& image, QVXHwSetupSettings* setup) override;
    bool ParseImage(int version, const std::vector<uint8_t>& image, QVXHwSetupSettings* setup) override;

    // Low byte of the sum of ((k + 3) XOR payload[k]).
    static uint8_t SectionCheckByte(const uint8_t* payload, int length);
};
