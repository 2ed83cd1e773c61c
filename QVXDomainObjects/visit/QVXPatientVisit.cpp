/*
 * Empties a row of the visit list and turns a visit time into the text that lists show, falling
 * back to one fixed phrase when no text results.
 */
#include "QVXPatientVisit.h"

#include "QVXDateTime.h"

QVXPatientVisit::QVXPatientVisit()
{
    Clear();
}

void QVXPatientVisit::Clear()
{
    m_patientIDNum.clear();
    m_patientLastName.clear();
    m_patientFirstName.clear();
    m_patientMidName.clear();
    m_dtxName.clear();
    m_patVisitGUID.clear();
    m_userData.clear();
    m_lockStation.clear();
    m_lockUser.clear();
    m_syringeFlag = 0;
    m_sexListID = 0;
    m_raceListID = 0;
    m_birthday = QVXOleDateTime();
    m_lastTest = QVXOleDateTime();
    m_visitDateTime = QVXOleDateTime();
    m_patientGUID.Clear();
    m_patVisitID.Clear();
    QVXDomainObject::Clear();
}

std::string QVXVisitTimeText(const QVXOleDateTime& time, bool noSeconds)
{
    std::string text;
    if (time.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        // A time with valid status can still fail this conversion; the text then stays empty and
        // the fallback below answers.
        bool valid = false;
        const QVXDateTime shown(time, valid);
        if (valid)
            shown.GetDateTimeString(text, noSeconds);
    }
    return text.empty() ? "(no visit date)" : text;
}
