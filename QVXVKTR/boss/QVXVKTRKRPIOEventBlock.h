#pragma once

#include <cstdint>
#include <vector>

// The two data records carried in data blocks of a record/playback file:
// an I/O event (kind 1) and a samples record (kind 16). Byte 0 is the device
// index, byte 1 the kind; numbers are big-endian.
class QVXVKTRKRPIOEventBlock
{
public:
    static constexpr uint8_t IO_EVENT_KIND = 1;
    static constexpr uint8_t SAMPLES_KIND = 16;

    virtual ~QVXVKTRKRPIOEventBlock();

    static void BuildIOEvent(std::vector<uint8_t>& data, int deviceIndex, int32_t timeStamp, uint8_t event1,
                             uint8_t event2, uint8_t event3, const std::vector<uint8_t>& bytes);
    static bool ParseIOEvent(const std::vector<uint8_t>& data, int& deviceIndex, int32_t& timeStamp,
                             uint8_t& event1, uint8_t& event2, uint8_t& event3, std::vector<uint8_t>& bytes);
    static void BuildSamples(std::vector<uint8_t>& data, int deviceIndex, int sampleFrequency,
                             const std::vector<double>& values, const std::vector<uint8_t>& extra);
    static bool ParseSamples(const std::vector<uint8_t>& data, int& deviceIndex, int& sampleFrequency,
                             std::vector<double>& values, std::vector<uint8_t>& extra);
    static int GetDeviceIndex(const std::vector<uint8_t>& data);
    static int GetRecordKind(const std::vector<uint8_t>& data);
};
