#pragma once

#include "QVXDriverLinx.h"

#include <mutex>
#include <string>
#include <vector>

// The analog-input board driver on Comedi: the board's analog-input
// subdevice is read one polled sample at a time and converted to volts
// with the board's own range table. The device path comes from the machine
// setting named after the board under "SoftWare\Velorant\Ports" (for
// example "KPCI3100" = "/dev/comedi1"); without one it is /dev/comedi0.
class QVXComediDriverLinx : public QVXDriverLinx
{
public:
    static constexpr const char* DEFAULT_DEVICE_PATH = "/dev/comedi0";
    // The result code of a request to a board that is not open.
    static constexpr uint16_t RESULT_NOT_OPEN = 0xFFFF;

    QVXComediDriverLinx();
    ~QVXComediDriverLinx() override;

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

    static std::string DevicePathForBoard(const std::string& boardName);

private:
    void Sample(DrvLnxServiceRequest& request);
    uint16_t LastErrorCode() const;

    std::mutex m_mutex;
    void* m_device = nullptr; // comedi_t
    int m_inputSubdevice = -1;
    std::vector<uint8_t> m_descriptor;
    bool m_lastSampleOk = false;
    uint16_t m_lastError = RESULT_NOT_OPEN;
    float m_lastVolts = 0.0f;
    uint32_t m_nextBuffer = 1;
};
