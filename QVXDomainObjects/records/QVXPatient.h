#pragma once

#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// One patient's demographics: the patient's row of the database.
class QVXPatient : public QVXDomainObject
{
public:
    // Rules of Validate, by the error code each sets.
    static constexpr int32_t IDNumberMissing = 6;
    static constexpr int32_t LastNameMissing = 7;
    static constexpr int32_t SexMissing = 8;
    static constexpr int32_t RaceMissing = 9;
    static constexpr int32_t BirthdayInvalid = 10;
    // Birthdays before this year are refused.
    static constexpr int FirstBirthYear = 1850;

    QVXPatient();
    // Both copy the record flags and every member.
    QVXPatient(const QVXPatient& other) = default;
    QVXPatient& operator=(const QVXPatient& other) = default;
    ~QVXPatient() override = default;

    // Empty texts and keys, null dates, list ids and syringe flag 0.
    void Clear() override;
    // A last name and an ID number are always needed. A calibration syringe
    // needs nothing more; a person needs a birthday from 1850 on that lies
    // before the present moment, a sex and a race.
    bool Validate(QVXValidationError& error) const override;

    const std::string& GetIDNumber() const { return m_idNumber; }
    void SetIDNumber(const std::string& idNumber) { m_idNumber = idNumber; }
    const std::string& GetLastName() const { return m_lastName; }
    void SetLastName(const std::string& lastName) { m_lastName = lastName; }
    const std::string& GetFirstName() const { return m_firstName; }
    void SetFirstName(const std::string& firstName) { m_firstName = firstName; }
    const std::string& GetMiddleName() const { return m_middleName; }
    void SetMiddleName(const std::string& middleName) { m_middleName = middleName; }
    const std::string& GetUserData() const { return m_userData; }
    void SetUserData(const std::string& userData) { m_userData = userData; }
    // The workstation and the user that hold the patient's lock.
    const std::string& GetLockStation() const { return m_lockStation; }
    void SetLockStation(const std::string& lockStation) { m_lockStation = lockStation; }
    const std::string& GetLockUser() const { return m_lockUser; }
    void SetLockUser(const std::string& lockUser) { m_lockUser = lockUser; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    QVXStoreKey& GetStudyKey() { return m_studyKey; }
    const QVXStoreKey& GetStudyKey() const { return m_studyKey; }
    void SetStudyKey(const QVXStoreKey& studyKey) { m_studyKey = studyKey; }
    const QVXOleDateTime& GetBirthday() const { return m_birthday; }
    void SetBirthday(const QVXOleDateTime& birthday) { m_birthday = birthday; }
    // List ids; 0 when not given. Sex 1 is male.
    int32_t GetRaceListID() const { return m_raceListID; }
    void SetRaceListID(int32_t raceListID) { m_raceListID = raceListID; }
    int32_t GetSexListID() const { return m_sexListID; }
    void SetSexListID(int32_t sexListID) { m_sexListID = sexListID; }
    // Set for a calibration syringe kept as a patient.
    int32_t GetSyringeFlag() const { return m_syringeFlag; }
    void SetSyringeFlag(int32_t syringeFlag) { m_syringeFlag = syringeFlag; }
    const QVXOleDateTime& GetLastTest() const { return m_lastTest; }
    void SetLastTest(const QVXOleDateTime& lastTest) { m_lastTest = lastTest; }
    // Set by an edit of the demographics; the store stamps the patients'
    // demographics as changed and clears it.
    bool GetDemographicsChanged() const { return m_demographicsChanged; }
    void SetDemographicsChanged(bool changed) { m_demographicsChanged = changed; }

private:
    std::string m_idNumber;
    std::string m_lastName;
    std::string m_firstName;
    std::string m_middleName;
    std::string m_userData;
    std::string m_lockStation;
    std::string m_lockUser;
    QVXStoreKey m_key;
    QVXStoreKey m_studyKey;
    QVXOleDateTime m_birthday;
    int32_t m_raceListID = 0;
    int32_t m_sexListID = 0;
    int32_t m_syringeFlag = 0;
    QVXOleDateTime m_lastTest;
    bool m_demographicsChanged = false;
};
