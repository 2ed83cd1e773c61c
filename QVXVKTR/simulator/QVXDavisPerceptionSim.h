#pragma once

#include "QVXSerialSimulator.h"

#include <map>
#include <utility>

// A weather station on 2400 baud that answers read-memory commands ("WRD"
// for bank 0, "RRD" for bank 1) with ACK and the cell's bytes, least
// significant first. Understood commands are noted as "0:304/4" (bank,
// address, nibbles).
class QVXDavisPerceptionSim : public QVXSerialSimulator
{
public:
    explicit QVXDavisPerceptionSim(QVXLineSettings line = {2400, 8, 'N', 1});
    ~QVXDavisPerceptionSim() override;

    void SetCell(int bank, int address, uint32_t value);
    // Only the station-type cell is answered (the rest of memory is silent).
    void AnswerTypeOnly(bool typeOnly);

protected:
    std::vector<uint8_t> Answer(std::vector<uint8_t>& buffer) override;

private:
    std::map<std::pair<int, int>, uint32_t> m_cells;
    bool m_typeOnly = false;
};
