/*
 * Resets a patient's record and checks its demographics. Validate stops at the first broken rule
 * and sets that rule's code, so a record with several gaps shows them one at a time; when it
 * passes, error is left untouched.
 */
#include "QVXPatient.h"

#include "QVXClock.h"

#include <ctime>

namespace
{
// tm_year counts from 1900 and tm_mon from 0: 124 and 0 become January 2024.
constexpr int TM_YEAR_BASE = 1900;

QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + TM_YEAR_BASE, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}
} // namespace

QVXPatient::QVXPatient()
{
    Clear();
}

void QVXPatient::Clear()
{
    m_idNumber.clear();
    m_lastName.clear();
    m_firstName.clear();
    m_middleName.clear();
    m_userData.clear();
    m_lockStation.clear();
    m_lockUser.clear();
    m_key.Clear();
    m_studyKey.Clear();
    m_birthday = QVXOleDateTime();
    m_raceListID = 0;
    m_sexListID = 0;
    m_syringeFlag = 0;
    m_lastTest = QVXOleDateTime();
    m_demographicsChanged = false;
    QVXDomainObject::Clear();
}

bool QVXPatient::Validate(QVXValidationError& error) const
{
    // Checked before the ID number, so a record lacking both reports 7, not 6.
    if (m_lastName.empty())
    {
        error.errorCode = LastNameMissing;
        return false;
    }
    if (m_idNumber.empty())
    {
        error.errorCode = IDNumberMissing;
        return false;
    }
    // A calibration syringe needs no demographics.
    if (m_syringeFlag != 0)
        return true;
    // The status test comes first, so only a valid date is compared. Midnight on 1 January 1850
    // passes; a birthday equal to the present second fails.
    if (m_birthday.GetStatus() != QVXOleDateTime::Status::Valid ||
        m_birthday < QVXOleDateTime(FirstBirthYear, 1, 1, 0, 0, 0) || !(m_birthday < LocalNow()))
    {
        error.errorCode = BirthdayInvalid;
        return false;
    }
    if (m_sexListID <= 0)
    {
        error.errorCode = SexMissing;
        return false;
    }
    if (m_raceListID <= 0)
    {
        error.errorCode = RaceMissing;
        return false;
    }
    return true;
}
