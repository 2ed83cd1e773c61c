#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The buffer list a service request owns: the driver's buffers for a
// buffered acquisition.
struct DrvLnxBufferList
{
    uint16_t count = 0;
    uint16_t kind = 1;
    uint32_t bufferBytes = 0;
    std::vector<uint32_t> handles;
};

// A service request of the analog-input board driver: what to do on which
// device, subsystem and channel, and the driver's result code. The fields
// carry the record's meaning, not its byte layout; the comments give the
// offsets the driver's record has them at.
struct DrvLnxServiceRequest
{
    static constexpr uint32_t RECORD_SIZE = 184;

    uint32_t size = 0;                         // 0: must be RECORD_SIZE
    intptr_t ownerWindow = 0;                  // 4: the owner the driver reports to; never 0
    uint16_t device = 0;                       // 8
    uint32_t subsystem = 0;                    // 10: 0 the device, 1 analog input ... 5
    uint32_t mode = 0;                         // 14: 0 none, 1 polled, 2 and 3 from the descriptor
    uint32_t operation = 0;                    // 18: 4 initialise, 12 read back, else 0
    uint16_t resultCode = 0;                   // 22: written by the driver, 0 success
    uint32_t field52 = 0;                      // 52
    uint32_t field86 = 0;                      // 86: 11 in a read-back request
    uint16_t firstIndex = 0;                   // 90: read back from this sample
    uint16_t field92 = 0;                      // 92
    uint16_t valueCount = 0;                   // 94: values to read back
    float* destination = nullptr;              // 96: where the values go
    uint32_t field100 = 0;                     // 100: 4 in a read-back request
    uint32_t field104 = 0;                     // 104
    uint32_t field108 = 0;                     // 108
    uint32_t field120 = 0;                     // 120
    uint16_t flags = 0;                        // 150: 0xC000 for a single value
    std::shared_ptr<DrvLnxBufferList> buffers; // 156: or none
    uint16_t channelCount = 0;                 // 160: 0 or 1
    uint32_t field164 = 0;                     // 164
    uint16_t channel = 0;                      // 172
    uint16_t gainCode = 0;                     // 174
    uint16_t field176 = 0;                     // 176
    uint32_t field180 = 0;                     // 180
};

// The entry points of an analog-input board driver, as the wrappers call
// them. Backends: Comedi for real boards, a scripted simulation for tests.
// A logical device descriptor is a byte image; the wrappers read the
// subsystems' mode fields from it by offset.
class QVXDriverLinx
{
public:
    static constexpr int RESULT_TEXT_SIZE = 80;
    static constexpr uint16_t RESULT_OK = 0;

    virtual ~QVXDriverLinx();

    // The driver instance for the named board; 0 on failure.
    virtual intptr_t OpenDriver(intptr_t ownerWindow, const std::string& boardName) = 0;
    virtual void CloseDriver(intptr_t driver) = 0;
    // Runs the request and writes its result code into it; an analog-input
    // request takes the sample, a read-back request copies it out.
    virtual void Execute(DrvLnxServiceRequest& request) = 0;
    // The text of a result code, at most size - 1 characters.
    virtual std::string GetResultText(intptr_t ownerWindow, uint16_t resultCode, int size) = 0;
    // The descriptor of a device: a handle (0 on failure), then the image
    // behind it (null on failure) until it is unlocked.
    virtual intptr_t GetLDDHandle(intptr_t ownerWindow, int device) = 0;
    virtual const std::vector<uint8_t>* LockLDD(intptr_t lddHandle) = 0;
    virtual void UnlockLDD(const std::vector<uint8_t>* ldd) = 0;
    virtual void FreeLDD(intptr_t lddHandle) = 0;
    // Buffers of a buffered acquisition.
    virtual uint32_t GetBufferSize(int device, int subsystem, int flags, int samples) = 0;
    virtual uint32_t AllocateBuffer(int flags, uint32_t bytes) = 0;
    virtual void FreeBuffer(uint32_t buffer) = 0;
    // The code of a gain (negative: bipolar) on a subsystem.
    virtual uint16_t GetGainCode(int device, int subsystem, float gain) = 0;
};

// The board driver of this machine: Comedi when the suite was built with
// it, else none (null).
std::unique_ptr<QVXDriverLinx> QVXMakeDriverLinx();
