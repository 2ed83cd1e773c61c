#pragma once

#include "QVXSerialSimulator.h"

// A treadmill on 4800 baud: single command bytes, each acknowledged with
// the byte | 0x10, numbers as four ASCII digits. Understood commands are
// noted as "C1" or "A3 0031" (the byte in hex, then its digits).
class QVXTrackMasterSim : public QVXSerialSimulator
{
public:
    QVXTrackMasterSim();
    ~QVXTrackMasterSim() override;

    // Speeds in tenths of mph, grade in tenths of percent.
    void SetReadings(int speedTenthsMph, int gradeTenths);
    void SetMinimumSpeed(int tenthsMph);
    void SetBeltRunning(bool running);
    bool IsBeltRunning() const;
    // The next count stops are heard but not acknowledged.
    void IgnoreStops(int count);
    // Acknowledges with this byte instead (0: the right one).
    void SetAcknowledgeByte(uint8_t byte);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    int m_speed = 0;
    int m_grade = 0;
    int m_minimumSpeed = 5;
    bool m_running = false;
    int m_stopsToIgnore = 0;
    uint8_t m_acknowledgeByte = 0;
};
