/*
 * Serves memory reads from a table of cells keyed by bank and address. Answer takes complete
 * requests off the front of the buffer and leaves a partial one for the next call. SetCell and
 * AnswerTypeOnly change its replies under the state mutex.
 */
#include "QVXDavisPerceptionSim.h"

#include <string>

namespace
{
constexpr uint8_t ACK = 0x06;
constexpr int STATION_TYPE_ADDRESS = 77;
} // namespace

QVXDavisPerceptionSim::QVXDavisPerceptionSim(QVXLineSettings line) : QVXSerialSimulator(line)
{
    // Filled before serving starts, so the first request finds it and no lock is needed.
    m_cells[{0, STATION_TYPE_ADDRESS}] = 3;
    StartServing();
}

QVXDavisPerceptionSim::~QVXDavisPerceptionSim()
{
    Disappear();
}

void QVXDavisPerceptionSim::SetCell(int bank, int address, uint32_t value)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_cells[{bank, address}] = value;
}

void QVXDavisPerceptionSim::AnswerTypeOnly(bool typeOnly)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_typeOnly = typeOnly;
}

std::vector<uint8_t> QVXDavisPerceptionSim::Answer(std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> reply;
    while (buffer.size() >= 6)
    {
        const std::string head(buffer.begin(), buffer.begin() + 3);
        const bool bankZero = head == "WRD";
        const size_t length = bankZero ? 6 : 7;
        if (!bankZero && head != "RRD")
        {
            // Drops one byte and looks again, to find a request behind stray bytes.
            buffer.erase(buffer.begin());
            continue;
        }
        if (buffer.size() < length)
            break;
        int bank = 0;
        int address = 0;
        int nibbles = 0;
        if (bankZero)
        {
            // Bytes 22 4D mean two nibbles at address 77; 24 in place of 22 would add 256 to the
            // address.
            nibbles = buffer[3] >> 4;
            address = ((((buffer[3] & 0x0F) >> 1) - 1) << 8) | buffer[4];
        }
        else
        {
            bank = 1;
            address = (buffer[3] << 8) | buffer[4];
            // The request carries the nibble count less one.
            nibbles = buffer[5] + 1;
        }
        buffer.erase(buffer.begin(), buffer.begin() + long(length));
        NoteCommand(std::to_string(bank) + ":" + std::to_string(address) + "/" + std::to_string(nibbles));
        if (m_typeOnly && address != STATION_TYPE_ADDRESS)
            continue;
        // A cell never set reads as 0.
        const uint32_t value = m_cells[{bank, address}];
        reply.push_back(ACK);
        // Low byte first, with an odd nibble count rounded up: three nibbles of 0x234 give 34 02.
        for (int at = 0; at < (nibbles + 1) / 2; ++at)
            reply.push_back(uint8_t(value >> (8 * at)));
    }
    return reply;
}
