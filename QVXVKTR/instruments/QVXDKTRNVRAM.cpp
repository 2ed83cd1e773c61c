#include "QVXDKTRNVRAM.h"

#include "QVXAssert.h"
#include "QVXHwSetupSettings.h"

namespace
{
// Length field (2 bytes, least significant first) and check byte.
constexpr int FRAME_BYTES = 3;
} // namespace

uint8_t QVXDKTRNVRAM::CheckByte(int length, int version, const uint8_t* data)
{
    unsigned sum = 0;
    for (int index = 0; index < length; ++index)
        sum += data[index];
    return uint8_t((unsigned(length) & 255u) ^ unsigned(version) ^ (sum & 255u));
}

// offset 0: n, 16-bit, least significant byte first
// offset 2: the settings blob of segment `version` (n bytes)
// offset 2 + n: check byte
// then 1..16 zero bytes up to the next multiple of 16 above n + 3
void QVXDKTRNVRAM::BuildImage(int version, std::vector<uint8_t>& image, QVXHwSetupSettings* setup)
{
    std::vector<uint8_t> data;
    if (setup != nullptr)
        setup->WriteBlob(version, data);
    image = FrameData(version, std::move(data));
}

std::vector<uint8_t> QVXDKTRNVRAM::FrameData(int version, std::vector<uint8_t> data)
{
    std::vector<uint8_t> image;
    if (data.size() > size_t(MAX_DATA_LENGTH))
    {
        QVX_REPORT("DKTR NVRAM data size is %d too large!", int(data.size()));
        data.resize(size_t(MAX_DATA_LENGTH));
    }
    const int length = int(data.size());
    image.push_back(uint8_t(length & 255));
    image.push_back(uint8_t(length >> 8));
    image.insert(image.end(), data.begin(), data.end());
    image.push_back(CheckByte(length, version, data.data()));
    PadBytes(image, (length + FRAME_BYTES) / BLOCK_SIZE * BLOCK_SIZE + BLOCK_SIZE, 0);
    InvertBytes(image);
    return image;
}

bool QVXDKTRNVRAM::ParseImage(int version, const std::vector<uint8_t>& image, QVXHwSetupSettings* setup)
{
    std::vector<uint8_t> bytes = image;
    InvertBytes(bytes);
    const int size = int(bytes.size());
    if (size < FRAME_BYTES)
    {
        QVX_REPORT("DKTR NVRAM blob size is %d too small!", size);
        return false;
    }
    const int length = int(int16_t(uint16_t(bytes[0] | bytes[1] << 8)));
    if (length < 1)
        return true;
    if (size < length + FRAME_BYTES)
    {
        QVX_REPORT("DKTR NVRAM blob size is %d too small!", size);
        return false;
    }
    const uint8_t* data = bytes.data() + 2;
    if (data[length] != CheckByte(length, version, data))
    {
        QVX_REPORT("DKTR NVRAM checksum error!");
        return false;
    }
    if (setup == nullptr)
        return false;
    // The settings blob is checked whole before any value is taken.
    return setup->ReadBlob(std::vector<uint8_t>(data, data + length));
}
