#pragma once

#include "QVXDomainObject.h"
#include "QVXPatient.h"
#include "QVXStoreKey.h"
#include "QVXVisitsCollection.h"

#include <string>

// One patient with all of the patient's visits: the unit that the data
// store loads and stores as a whole and that the calculation server keeps
// open. A load fills the visits newest first (item 0 is the latest visit)
// but chooses no current visit: the users of the file select it themselves.
// The file only aggregates; it holds no database logic.
class QVXPatientFile : public QVXDomainObject
{
public:
    QVXPatientFile();
    // A file is loaded and stored as a whole, never copied.
    QVXPatientFile(const QVXPatientFile&) = delete;
    QVXPatientFile& operator=(const QVXPatientFile&) = delete;
    ~QVXPatientFile() override = default;

    // Key and ID number emptied, patient and visits cleared, then the flags.
    void Clear() override;
    // Valid without looking further when nothing changed; otherwise the
    // patient, and only when it passes, the visits.
    bool Validate(QVXValidationError& error) const override;
    // Whether the patient or the visits changed; the file's own flag is not
    // consulted.
    bool IsModified() const override;
    // Modified and not existing; the patient and the visits marked new.
    void MarkAsNew() override;

    // The patient's GUID key: set before a load, the loaded patient's key
    // after it.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    QVXPatient& GetPatient() { return m_patient; }
    const QVXPatient& GetPatient() const { return m_patient; }
    QVXVisitsCollection& GetVisits() { return m_visits; }
    const QVXVisitsCollection& GetVisits() const { return m_visits; }
    // The identifying number to load by.
    const std::string& GetPatientIDNumber() const { return m_patientIDNumber; }
    void SetPatientIDNumber(const std::string& idNumber) { m_patientIDNumber = idNumber; }

private:
    QVXStoreKey m_key;
    QVXPatient m_patient;
    QVXVisitsCollection m_visits;
    std::string m_patientIDNumber;
};
