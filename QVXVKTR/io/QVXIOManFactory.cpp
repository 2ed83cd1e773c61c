/*
 * Keeps one process-wide table from class name to maker function, guarded by a mutex, and builds
 * an I/O manager by looking up the name and calling the maker found.
 */
#include "QVXIOManFactory.h"

#include <map>
#include <mutex>

namespace
{
std::mutex g_makersMutex;

std::map<std::string, QVXIOManMaker>& Makers()
{
    static std::map<std::string, QVXIOManMaker> makers;
    return makers;
}
} // namespace

QVXIOManMaker QVXRegisterIOMan(const std::string& className, QVXIOManMaker maker)
{
    std::lock_guard<std::mutex> lock(g_makersMutex);
    QVXIOManMaker previous;
    auto found = Makers().find(className);
    if (found != Makers().end())
    {
        previous = found->second;
        Makers().erase(found);
    }
    if (maker)
        Makers()[className] = std::move(maker);
    return previous;
}

std::unique_ptr<QVXIOMan> QVXCreateIOMan(const std::string& className, int deviceIndex, int hwType,
                                         int comPort, QVXHwSetupSettings* setup)
{
    QVXIOManMaker maker;
    {
        std::lock_guard<std::mutex> lock(g_makersMutex);
        auto found = Makers().find(className);
        if (found == Makers().end())
            return nullptr;
        // Copied so that the call runs after the lock is released; a maker that registers or
        // creates by name itself would otherwise deadlock on this non-recursive mutex.
        maker = found->second;
    }
    return maker(deviceIndex, hwType, comPort, setup);
}
