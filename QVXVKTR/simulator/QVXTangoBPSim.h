#pragma once

#include "QVXSerialSimulator.h"

// A blood-pressure monitor on 2400 baud, even parity (the second setting
// the I/O manager tries). Commands are four letters with LF and CR; it
// answers "INITR" with its four banner lines, "SPO2" with "S:0097%"; a
// measurement ends with a 28-byte result.
class QVXTangoBPSim : public QVXSerialSimulator
{
public:
    QVXTangoBPSim();
    ~QVXTangoBPSim() override;

    // Nothing more to say until asked: the banner is out, or the line or
    // the monitor is silent.
    bool IsQuiet() const;
    void SetSpO2(int percent);
    bool IsMeasuring() const;
    // The result message of a finished measurement (status 0 on success).
    static std::vector<uint8_t> ResultMessage(int status, int systolic, int diastolic, int heartRate);
    bool FinishMeasurement(int status, int systolic, int diastolic, int heartRate);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    int m_spo2 = 97;
    bool m_measuring = false;
    bool m_bannerSent = false;
};
