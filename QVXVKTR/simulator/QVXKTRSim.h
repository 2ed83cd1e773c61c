#pragma once

#include "QVXSerialSimulator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The older analyzer on 9600 baud, 7 data bits, even parity: commands end
// in CR. "S" stops the stream and is echoed; "P", "<" and "XAM..." are
// taken silently; "D" answers the identity ("D1A3"); "XRMaaaa" answers a
// register as two hex digits, "XWMaaaa vv" writes one; "Vcc pp" streams
// the listed channels every pp ms, one packet per SendPackets; anything
// else is answered "?".
class QVXKTRSim : public QVXSerialSimulator
{
public:
    QVXKTRSim();
    ~QVXKTRSim() override;

    uint8_t GetRegister(uint16_t address) const;
    void SetRegister(uint16_t address, uint8_t value);
    // The marker and the three port bytes the manager keeps here.
    void SetSavedImage(uint16_t marker, uint8_t port0, uint8_t port1, uint8_t port2);
    // The 12-bit code last written to DAC 0 or 1.
    int GetDacCode(int dac) const;
    void SetIdentityReply(const std::string& reply);
    // The next count commands are answered "?" and not carried out.
    void RefuseNext(int count);
    // The volts of stream channel 1..8.
    void SetChannelVolts(int channel, double volts);
    bool IsStreaming() const;
    std::string GetStreamChannels() const;
    int GetStreamPeriodMs() const;
    // Sends count packets of the listed channels; false when not streaming
    // or not heard.
    bool SendPackets(int count);
    // The two code bytes of a value.
    static std::vector<uint8_t> EncodeVolts(double volts);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    std::vector<uint8_t> Carry(const std::string& command);

    std::vector<uint8_t> m_registers;
    std::string m_identity = "D1A3\r";
    int m_refusals = 0;
    std::array<double, 9> m_channelVolts{};
    bool m_streaming = false;
    std::string m_streamChannels;
    int m_streamPeriodMs = 0;
};
