#pragma once

#include <string>

// The line settings a port under test gave the slave side of a
// pseudo-terminal. A pseudo-terminal moves bytes whatever the speed or
// parity, so a simulated instrument reads them to stay silent, as the real
// one would, when they do not match its own.
struct QVXPtyLineSettings
{
    int baud = 0;
    int dataBits = 0;
    char parity = 'N';
    int stopBits = 1;

    // False when the slave cannot be read.
    static bool Read(const std::string& slavePath, QVXPtyLineSettings& settings);
    bool Is(int wantedBaud, int wantedDataBits, char wantedParity, int wantedStopBits) const
    {
        return baud == wantedBaud && dataBits == wantedDataBits && parity == wantedParity &&
               stopBits == wantedStopBits;
    }
};
