#include "QVXAssert.h"

#include <cstdio>
#include <mutex>

const char* const QVX_CLASS_LIBRARY_VERSION = "S1.1";

namespace
{
std::mutex handlerMutex;
QVXAssertHandler installedHandler;
} // namespace

QVXAssertHandler QVXSetAssertHandler(QVXAssertHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex);
    QVXAssertHandler previous = std::move(installedHandler);
    installedHandler = std::move(handler);
    return previous;
}

void ReportAssertFailure(int condition, std::string module, int line, std::string message)
{
    if (condition != 0)
        return;
    QVXAssertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        handler = installedHandler;
    }
    if (handler)
    {
        handler(module, line, message);
        return;
    }
    std::fprintf(stderr, "%s(%d): %s\n", module.c_str(), line, message.c_str());
}
