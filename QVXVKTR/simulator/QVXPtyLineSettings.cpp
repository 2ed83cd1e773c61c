/*
 * Reads a slave path's termios attributes through a handle opened and closed within one call and
 * turns them into plain numbers and a parity letter; on failure the caller's settings stay
 * untouched.
 */
#include "QVXPtyLineSettings.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
int BaudOf(speed_t speed)
{
    switch (speed)
    {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        // A speed outside the list reads as 0, which equals none of the rates above.
        return 0;
    }
}
} // namespace

bool QVXPtyLineSettings::Read(const std::string& slavePath, QVXPtyLineSettings& settings)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the terminal from
    // becoming this process's controlling one.
    const int handle = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return false;
    termios line{};
    const bool read = tcgetattr(handle, &line) == 0;
    ::close(handle);
    if (!read)
        return false;
    settings.baud = BaudOf(cfgetospeed(&line));
    switch (line.c_cflag & CSIZE)
    {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
        break;
    }
    // With CMSPAR set, PARODD chooses between mark and space instead of odd and even.
    if ((line.c_cflag & PARENB) == 0)
        settings.parity = 'N';
    else if ((line.c_cflag & CMSPAR) != 0)
        settings.parity = (line.c_cflag & PARODD) != 0 ? 'M' : 'S';
    else
        settings.parity = (line.c_cflag & PARODD) != 0 ? 'O' : 'E';
    settings.stopBits = (line.c_cflag & CSTOPB) != 0 ? 2 : 1;
    return true;
}
