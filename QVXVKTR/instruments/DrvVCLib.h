#pragma once

#include "QVXDriverLinx.h"

#include <cstdint>
#include <string>
#include <vector>

// Results of the wrappers.
enum DRVVC_RESULT : int
{
    DRVVC_INVALID_DATA = 0, // no data object or an invalid channel
    DRVVC_SUCCESS = 1,
    DRVVC_NO_WINDOW = 2,   // the request has no owner
    DRVVC_NO_SR = 3,       // no request
    DRVVC_READ_FAILED = 5, // the driver failed the read-back; its code is in the request
    DRVVC_INVALID_SUBSYSTEM = 6,
    DRVVC_NO_LDD_HANDLE = 8,
    DRVVC_NO_LDD = 9,
    DRVVC_NO_MODE = 10, // the subsystem offers no usable mode
    DRVVC_BAD_SR_SIZE = 11,
};

// The small set of operations the board analyzer needs of the analog-input
// board driver: fill a service request for a device, a subsystem and one
// channel, ask the device's descriptor which modes a subsystem supports,
// and read one converted value back. Every operation checks its arguments,
// reports misuse and answers a result code; none keeps state of its own.
class DrvVCLib
{
public:
    static constexpr int FIRST_SUBSYSTEM = 1;
    static constexpr int LAST_SUBSYSTEM = 5;
    static constexpr uint32_t OPERATION_INITIALISE = 4;
    static constexpr uint32_t OPERATION_READ_BACK = 12;
    static constexpr uint32_t MODE_POLLED = 1;
    static constexpr uint16_t SINGLE_VALUE_FLAGS = 0xC000;

    explicit DrvVCLib(QVXDriverLinx& driver) : m_driver(driver) {}

    int ValidateSR(const DrvLnxServiceRequest* sr) const;
    void InitSRDevice(DrvLnxServiceRequest* sr, int device) const;
    int SetupSRSubsystem(DrvLnxServiceRequest* sr, int device, int subsystem, bool polled) const;
    void SetupSRBuffers(DrvLnxServiceRequest* sr, int bufferCount, int samples, int sampleSize, int device,
                        int subsystem) const;
    void SetSRFlags(DrvLnxServiceRequest* sr, uint16_t flags) const;
    void SetupSRChannel(DrvLnxServiceRequest* sr, int device, int subsystem, int channel, float gain) const;
    void ClearSRChannels(DrvLnxServiceRequest* sr) const;
    void ClearSRField86(DrvLnxServiceRequest* sr) const;
    void ClearSRField120(DrvLnxServiceRequest* sr) const;
    void ClearSRField52(DrvLnxServiceRequest* sr) const;
    void CloseDriver(intptr_t driver) const;
    // 1 supported, 0 not, or the code of the step that failed.
    int SubsystemSupportsMode2(DrvLnxServiceRequest* sr, int subsystem, int device) const;
    int SubsystemSupportsMode3(DrvLnxServiceRequest* sr, int subsystem, int device) const;
    int ReleaseLDD(const std::vector<uint8_t>*& ldd, intptr_t& lddHandle) const;
    int ReadSingleValue(DrvLnxServiceRequest* sr, float* destination, int firstIndex, int count,
                        int size) const;
    int GetLDD(const DrvLnxServiceRequest* sr, int device, intptr_t& lddHandle,
               const std::vector<uint8_t>*& ldd) const;
    // Answers the request's result code, its text in text.
    int GetResultText(const DrvLnxServiceRequest* sr, std::string* text, int size) const;
    int InitializeDevice(DrvLnxServiceRequest* sr, int device, uint16_t& resultCode) const;
    int SetupAnalogInput(DrvLnxServiceRequest* sr, int device, int channel, float gain, int subsystem,
                         bool polled) const;

    // Where the descriptor keeps a subsystem's mode 2 and mode 3 entries;
    // -1 where the mode never exists.
    static int ModeFieldOffset(int subsystem, int mode);

private:
    int SubsystemSupportsMode(DrvLnxServiceRequest* sr, int subsystem, int device, int mode) const;

    QVXDriverLinx& m_driver;
};
