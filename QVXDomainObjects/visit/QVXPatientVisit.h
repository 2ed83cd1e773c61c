/*
 * Holds one flat row in which a patient's identity, one visit's time and keys, and the lock texts
 * stand side by side as plain values. Whoever loads the list fills a row through the setters, and
 * the list code reads it back through the getters. The setters only assign: they neither check a
 * value nor raise the modified flag. Rows own all their data by value, so a copied row stays valid
 * when the list it came from is cleared.
 */
#pragma once

#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One row of the list of patients and their visits that the user picks a
// visit from: the patient's columns joined with one visit's. Read only.
class QVXPatientVisit : public QVXDomainObject
{
public:
    // Ends in the same state as Clear, so a new row and a reused one cannot be told apart by their
    // values.
    QVXPatientVisit();
    // Both copy the record flags and every member.
    QVXPatientVisit(const QVXPatientVisit& other) = default;
    // Replaces the whole row; nothing of the old one remains, the record flags included.
    QVXPatientVisit& operator=(const QVXPatientVisit& other) = default;
    ~QVXPatientVisit() override = default;

    // Empty texts and keys, null dates, numbers 0.
    void Clear() override;

    const std::string& GetPatientIDNum() const { return m_patientIDNum; }
    void SetPatientIDNum(const std::string& patientIDNum) { m_patientIDNum = patientIDNum; }
    const std::string& GetPatientLastName() const { return m_patientLastName; }
    void SetPatientLastName(const std::string& patientLastName) { m_patientLastName = patientLastName; }
    const std::string& GetPatientFirstName() const { return m_patientFirstName; }
    void SetPatientFirstName(const std::string& patientFirstName) { m_patientFirstName = patientFirstName; }
    const std::string& GetPatientMidName() const { return m_patientMidName; }
    void SetPatientMidName(const std::string& patientMidName) { m_patientMidName = patientMidName; }
    const std::string& GetDTXName() const { return m_dtxName; }
    void SetDTXName(const std::string& dtxName) { m_dtxName = dtxName; }
    // A text, unlike the visit's other identifier, PatVisitID, which is a store key. The
    // collection's FindIndexByID searches by that key and not by this text.
    const std::string& GetPatVisitGUID() const { return m_patVisitGUID; }
    void SetPatVisitGUID(const std::string& patVisitGUID) { m_patVisitGUID = patVisitGUID; }
    const std::string& GetUserData() const { return m_userData; }
    void SetUserData(const std::string& userData) { m_userData = userData; }
    const std::string& GetLockStation() const { return m_lockStation; }
    void SetLockStation(const std::string& lockStation) { m_lockStation = lockStation; }
    const std::string& GetLockUser() const { return m_lockUser; }
    void SetLockUser(const std::string& lockUser) { m_lockUser = lockUser; }
    int32_t GetSyringeFlag() const { return m_syringeFlag; }
    void SetSyringeFlag(int32_t syringeFlag) { m_syringeFlag = syringeFlag; }
    int32_t GetSexListID() const { return m_sexListID; }
    void SetSexListID(int32_t sexListID) { m_sexListID = sexListID; }
    int32_t GetRaceListID() const { return m_raceListID; }
    void SetRaceListID(int32_t raceListID) { m_raceListID = raceListID; }
    // Null after Clear, so check the status before calculating with any of the three dates.
    const QVXOleDateTime& GetBirthday() const { return m_birthday; }
    void SetBirthday(const QVXOleDateTime& birthday) { m_birthday = birthday; }
    const QVXOleDateTime& GetLastTest() const { return m_lastTest; }
    void SetLastTest(const QVXOleDateTime& lastTest) { m_lastTest = lastTest; }
    const QVXOleDateTime& GetVisitDateTime() const { return m_visitDateTime; }
    void SetVisitDateTime(const QVXOleDateTime& visitDateTime) { m_visitDateTime = visitDateTime; }
    // The non-const form gives out the member itself, so a caller can fill the key in place
    // without SetPatientGUID. The reference lasts only as long as the row.
    QVXStoreKey& GetPatientGUID() { return m_patientGUID; }
    const QVXStoreKey& GetPatientGUID() const { return m_patientGUID; }
    void SetPatientGUID(const QVXStoreKey& patientGUID) { m_patientGUID = patientGUID; }
    QVXStoreKey& GetPatVisitID() { return m_patVisitID; }
    const QVXStoreKey& GetPatVisitID() const { return m_patVisitID; }
    void SetPatVisitID(const QVXStoreKey& patVisitID) { m_patVisitID = patVisitID; }

private:
    std::string m_patientIDNum;
    std::string m_patientLastName;
    std::string m_patientFirstName;
    std::string m_patientMidName;
    std::string m_dtxName;
    std::string m_patVisitGUID;
    std::string m_userData;
    std::string m_lockStation;
    std::string m_lockUser;
    // The three numbers read 0 both in a cleared row and when 0 was stored; the row keeps no mark
    // that tells the two apart.
    int32_t m_syringeFlag = 0;
    int32_t m_sexListID = 0;
    int32_t m_raceListID = 0;
    QVXOleDateTime m_birthday;
    QVXOleDateTime m_lastTest;
    QVXOleDateTime m_visitDateTime;
    QVXStoreKey m_patientGUID;
    QVXStoreKey m_patVisitID;
};

// The visit time as every list of visits shows it. A visit without a time,
// or whose stored time no date reads as, shows "(no visit date)".
std::string QVXVisitTimeText(const QVXOleDateTime& time, bool noSeconds = false);
