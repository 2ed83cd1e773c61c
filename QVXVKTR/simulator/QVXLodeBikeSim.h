#pragma once

#include "QVXSerialSimulator.h"

// A bicycle ergometer at address 1: commands "<address>,<command>\r",
// answers "1,<answer>\r". Understood commands are noted without address.
class QVXLodeBikeSim : public QVXSerialSimulator
{
public:
    explicit QVXLodeBikeSim(QVXLineSettings line = {9600, 8, 'N', 1});
    ~QVXLodeBikeSim() override;

    void SetModel(int model, int maxWatts);
    // The digit "RS" answers with.
    void SetState(int state);
    int GetState() const;
    void SetReadings(int rpm, int watts, int heartRate);
    int GetPowerSetPoint() const;

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    std::string Reply(const std::string& command);

    int m_model = 20;
    int m_maxWatts = 999;
    int m_state = 1;
    int m_rpm = 0;
    int m_watts = 0;
    int m_heartRate = 0;
    int m_setPoint = -1;
};
