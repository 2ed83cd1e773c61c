#include "QVXPowerOff.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace
{
const char* const LogindService = "org.freedesktop.login1";
const char* const LogindPath = "/org/freedesktop/login1";
const char* const LogindManager = "org.freedesktop.login1.Manager";
} // namespace

bool QVXRequestPowerOff(std::string& reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
    {
        reason = "The system bus cannot be reached.";
        return false;
    }
    QDBusInterface manager(LogindService, LogindPath, LogindManager, bus);
    if (!manager.isValid())
    {
        reason = "logind is not running.";
        return false;
    }
    // "yes" or "challenge" (an authorisation prompt) may go on; "no" and
    // "na" mean this user or system may not power off.
    const QDBusReply<QString> allowed = manager.call("CanPowerOff");
    if (!allowed.isValid())
    {
        reason = allowed.error().message().toStdString();
        return false;
    }
    if (allowed.value() != "yes" && allowed.value() != "challenge")
    {
        reason = "This user may not power off the computer.";
        return false;
    }
    // Not interactive: the touch screen offers no password prompt.
    const QDBusReply<void> result = manager.call("PowerOff", false);
    if (!result.isValid())
    {
        reason = result.error().message().toStdString();
        return false;
    }
    return true;
}
