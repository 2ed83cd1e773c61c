#pragma once

#include "QVXSerialSimulator.h"

#include <string>

// The Zarn metabolic unit's keypad and display: each character it hears is
// a key, answered with the screen the key leads to, 80 characters framed by
// "{" and "}". Records of a measurement are sent when told. A unit whose
// screen never closes answers the leave key ("E") with nothing.
class QVXZarnSim : public QVXSerialSimulator
{
public:
    QVXZarnSim();
    ~QVXZarnSim() override;

    // A screen of 82 bytes with the text padded by blanks.
    static std::string Screen(const std::string& text);
    // The data record of the measurement screens, 120 bytes.
    static std::string Record();
    void SetLeaveAnswered(bool answered);
    void SetAutoCalResults(const std::string& text);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    bool m_leaveAnswered = true;
    bool m_calibrationMenu = false;
    std::string m_autoCalResults;
};
