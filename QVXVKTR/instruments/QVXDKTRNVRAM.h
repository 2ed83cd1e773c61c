#pragma once

#include "QVXDKTRNVRAMContent.h"

// The blob image: one segment of the set-up record as a settings blob with
// its length in front and a check byte behind, zero-padded to a multiple of
// 16 bytes, every byte stored inverted.
class QVXDKTRNVRAM : public QVXDKTRNVRAMContent
{
public:
    // The data length field is 16 bits.
    static constexpr int MAX_DATA_LENGTH = 65535;
    static constexpr int BLOCK_SIZE = 16;

    explicit QVXDKTRNVRAM(int hwType) : QVXDKTRNVRAMContent(hwType) {}

    void BuildImage(int version, std::vector<uint8_t>& image, QVXHwSetupSettings* setup) override;
    bool ParseImage(int version, const std::vector<uint8_t>& image, QVXHwSetupSettings* setup) override;

    // The stored image of the data: framed, padded and inverted.
    static std::vector<uint8_t> FrameData(int version, std::vector<uint8_t> data);
    // (length & 255) XOR version XOR the sum of the data bytes, all 8-bit.
    static uint8_t CheckByte(int length, int version, const uint8_t* data);
};
