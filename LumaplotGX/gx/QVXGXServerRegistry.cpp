/*
 * Keeps the registered server pointers in one mutex-guarded map for the whole process. A
 * Registration enters its pointer under a fresh cookie and takes it out again through Revoke,
 * which the destructor and move assignment also call. Lookup answers the entry with the lowest
 * cookie.
 */
#include "QVXGXServerRegistry.h"

#include <map>
#include <mutex>
#include <utility>

namespace
{
struct Entries
{
    std::mutex lock;
    std::map<unsigned, IQVXExCalc*> servers; // by cookie, which grows with each registration
    unsigned lastCookie = 0;
};

Entries& Registry()
{
    // Built on the first call, so registering during another source's static initialisation
    // already works.
    static Entries entries;
    return entries;
}
} // namespace

QVXGXServerRegistry::Registration::Registration(IQVXExCalc* server)
{
    if (server == nullptr)
        return;
    Entries& entries = Registry();
    std::lock_guard guard(entries.lock);
    m_cookie = ++entries.lastCookie;
    entries.servers[m_cookie] = server;
}

QVXGXServerRegistry::Registration::~Registration()
{
    Revoke();
}

QVXGXServerRegistry::Registration::Registration(Registration&& other) noexcept
    : m_cookie(std::exchange(other.m_cookie, 0))
{
}

QVXGXServerRegistry::Registration& QVXGXServerRegistry::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other)
    {
        Revoke();
        m_cookie = std::exchange(other.m_cookie, 0);
    }
    return *this;
}

void QVXGXServerRegistry::Registration::Revoke()
{
    if (m_cookie == 0)
        return;
    Entries& entries = Registry();
    std::lock_guard guard(entries.lock);
    entries.servers.erase(m_cookie);
    m_cookie = 0;
}

IQVXExCalc* QVXGXServerRegistry::Lookup()
{
    Entries& entries = Registry();
    std::lock_guard guard(entries.lock);
    // With cookies 1 and 2 held, 1 answers; once it is revoked, 2 does.
    return entries.servers.empty() ? nullptr : entries.servers.begin()->second;
}
