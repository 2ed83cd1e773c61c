#pragma once

#include "QVXDriverLinx.h"

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A scripted analog-input board: each channel reads the volts set for it,
// the descriptor offers the modes set for it, and the board can be made to
// refuse opening or to fail from a given sample on. It keeps what was asked
// of it for the tests to check.
class QVXDriverLinxSim : public QVXDriverLinx
{
public:
    static constexpr int CHANNELS = 8;
    static constexpr size_t DESCRIPTOR_BYTES = 512;
    static constexpr uint16_t GAIN_CODE_BIPOLAR = 3;
    static constexpr uint16_t GAIN_CODE_UNIPOLAR = 1;

    QVXDriverLinxSim();

    intptr_t OpenDriver(intptr_t ownerWindow, const std::string& boardName) override;
    void CloseDriver(intptr_t driver) override;
    void Execute(DrvLnxServiceRequest& request) override;
    std::string GetResultText(intptr_t ownerWindow, uint16_t resultCode, int size) override;
    intptr_t GetLDDHandle(intptr_t ownerWindow, int device) override;
    const std::vector<uint8_t>* LockLDD(intptr_t lddHandle) override;
    void UnlockLDD(const std::vector<uint8_t>* ldd) override;
    void FreeLDD(intptr_t lddHandle) override;
    uint32_t GetBufferSize(int device, int subsystem, int flags, int samples) override;
    uint32_t AllocateBuffer(int flags, uint32_t bytes) override;
    void FreeBuffer(uint32_t buffer) override;
    uint16_t GetGainCode(int device, int subsystem, float gain) override;

    // Script.
    void SetChannelVolts(int channel, float volts);
    void SetModeSupported(int subsystem, int mode, bool supported);
    void SetRefuseOpen(bool refuse);
    void SetRefuseDescriptor(bool noHandle, bool noImage);
    // From the given analog-input sample on (1 = the first), every sample
    // and its read-back fail with the code.
    void FailFromSample(int sample, uint16_t resultCode);

    // What was asked.
    struct Allocation
    {
        int flags;
        uint32_t bytes;
    };
    std::string GetOpenedBoard() const;
    int GetOpenCount() const;
    int GetCloseCount() const;
    bool IsOpen() const;
    std::vector<uint32_t> GetOperations() const;
    int GetSampleCount() const;
    std::vector<int> GetSampledChannels() const;
    std::vector<float> GetGainsAsked() const;
    std::vector<Allocation> GetAllocations() const;
    std::vector<uint32_t> GetFreedBuffers() const;
    // Descriptors locked and not yet released.
    int GetDescriptorsHeld() const;

private:
    mutable std::mutex m_mutex;
    std::array<float, CHANNELS> m_volts{};
    std::vector<uint8_t> m_descriptor;
    bool m_refuseOpen = false;
    bool m_refuseHandle = false;
    bool m_refuseImage = false;
    int m_failFromSample = 0;
    uint16_t m_failCode = 0;
    bool m_open = false;
    std::string m_openedBoard;
    int m_openCount = 0;
    int m_closeCount = 0;
    std::vector<uint32_t> m_operations;
    int m_sampleCount = 0;
    std::vector<int> m_sampledChannels;
    std::vector<float> m_gainsAsked;
    bool m_lastSampleOk = false;
    float m_lastVolts = 0.0f;
    uint32_t m_nextBuffer = 100;
    std::vector<Allocation> m_allocations;
    std::vector<uint32_t> m_freed;
    int m_descriptorsHeld = 0;
};
