#include "QVXPatientVisit.h"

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
