/*
 * Keeps registered objects in a map by cookie; registering gives the cookie that revoking takes,
 * and a lookup walks the map for the class id.
 */
#include "QVXExCalcSession.h"

uint32_t QVXExCalcSession::RegisterActiveObject(const std::string& classID, IQVXExCalc* object)
{
    ++m_lastCookie;
    // After 4294967295 the counter wraps to 0, which is stepped over to 1.
    if (m_lastCookie == 0)
        ++m_lastCookie;
    m_activeObjects[m_lastCookie] = Registration{classID, object};
    return m_lastCookie;
}

void QVXExCalcSession::RevokeActiveObject(uint32_t cookie)
{
    m_activeObjects.erase(cookie);
}

IQVXExCalc* QVXExCalcSession::GetActiveObject(const std::string& classID) const
{
    // Cookies grow, so the last match is the newest registration.
    IQVXExCalc* active = nullptr;
    for (const auto& [cookie, registration] : m_activeObjects)
    {
        if (registration.classID == classID)
            active = registration.object;
    }
    return active;
}
