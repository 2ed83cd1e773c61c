#pragma once

#include "QVXAntStick.h"
#include "QVXSerialSimulator.h"

#include <map>

// An ANT USB stick on its serial line: it answers every channel command
// with a channel response (code 0 unless told otherwise), a reset with its
// start-up message and a request for a channel id with the paired sensor's
// id, and sends the heart-rate sensor's data pages when told. Each message
// it understood is noted as its id and payload in hexadecimal ("42 00 00 00").
class QVXAntStickSim : public QVXSerialSimulator
{
public:
    QVXAntStickSim();
    ~QVXAntStickSim() override;

    void SetDeviceNumber(int deviceNumber);
    // The response code the stick gives to a command id.
    void SetResponseCode(uint8_t commandId, uint8_t code);
    // A heart-rate data page (page 4) on a channel.
    bool SendHeartRate(int channel, int beatCount, int heartRate);
    // A channel event such as 1 (search time-out) or 2 (reception failure).
    bool SendChannelEvent(int channel, uint8_t event);
    static std::string Text(uint8_t id, const std::vector<uint8_t>& payload);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    QVXAnt::FrameReader m_reader;
    int m_deviceNumber = 0;
    std::map<uint8_t, uint8_t> m_responseCodes;
    int m_eventTime = 0;
};
