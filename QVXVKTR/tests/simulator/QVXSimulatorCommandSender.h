#pragma once

#include "QVXAnalyzerSimulator.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Sends a command down the analyzer's line as a port would, and waits,
// bounded, until the analyzer has taken it.
inline bool QVXSendSimulatorCommand(QVXAnalyzerSimulator& simulator, const std::vector<uint8_t>& command)
{
    const size_t before = simulator.Commands().size();
    const int port = ::open(simulator.GetPortPath().c_str(), O_RDWR | O_NOCTTY);
    if (port < 0)
        return false;
    termios settings{};
    ::tcgetattr(port, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(port, TCSANOW, &settings);
    const bool written = ::write(port, command.data(), command.size()) == ssize_t(command.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (written && simulator.Commands().size() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ::close(port);
    return written && simulator.Commands().size() > before;
}
