#pragma once

#include <cstdint>
#include <vector>

class QVXHwSetupSettings;

// The content of one NVRAM image of the USB analyzer: how the hardware
// set-up record is laid out in the analyzer's memory. Made on the stack for
// one transfer, with the analyzer's hardware type.
class QVXDKTRNVRAMContent
{
public:
    explicit QVXDKTRNVRAMContent(int hwType) : m_hwType(hwType) {}
    virtual ~QVXDKTRNVRAMContent() = default;

    virtual void BuildImage(int version, std::vector<uint8_t>& image, QVXHwSetupSettings* setup) = 0;
    // A damaged image is refused and the set-up record keeps every value
    // it had.
    virtual bool ParseImage(int version, const std::vector<uint8_t>& image, QVXHwSetupSettings* setup) = 0;

    int GetHwType() const { return m_hwType; }

protected:
    int m_hwType;
};

// Grows the array to count bytes of the value; a longer array stays.
void PadBytes(std::vector<uint8_t>& bytes, int count, uint8_t value);
// Every byte b becomes 255 - b; answers the count.
int InvertBytes(std::vector<uint8_t>& bytes);
