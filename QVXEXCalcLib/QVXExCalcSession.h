#pragma once

#include "QVXRole.h"
#include "QVXStaff.h"

#include <cstdint>
#include <map>
#include <string>

class IQVXExCalc;

// The state that every calculation object of one program shares: who is
// logged in, with which role and from which application, and the
// running-object table through which objects find a registered instance.
// The program owns one and hands it to each object it creates; the objects
// use it on the program's thread without locking.
class QVXExCalcSession
{
public:
    QVXExCalcSession() = default;
    QVXExCalcSession(const QVXExCalcSession&) = delete;
    QVXExCalcSession& operator=(const QVXExCalcSession&) = delete;

    // The logged-in staff member (empty: nobody), a copy of its role, and
    // the application id given at the last login.
    QVXStaff LoggedInStaff;
    QVXRole Role;
    int32_t ApplicationID = 0;
    // The audit switches read at the last login; every object of the
    // program audits by them.
    bool AuditingEnabled = false;
    bool AuditChangesEnabled = false;

    // Running-object table: registers an object under a class id and gives
    // a cookie (never 0); the newest registration of a class is the active
    // object. Revoking an unknown cookie does nothing.
    uint32_t RegisterActiveObject(const std::string& classID, IQVXExCalc* object);
    void RevokeActiveObject(uint32_t cookie);
    IQVXExCalc* GetActiveObject(const std::string& classID) const;

private:
    struct Registration
    {
        std::string classID;
        IQVXExCalc* object = nullptr;
    };
    std::map<uint32_t, Registration> m_activeObjects;
    uint32_t m_lastCookie = 0;
};
