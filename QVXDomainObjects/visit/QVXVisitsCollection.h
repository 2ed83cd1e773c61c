#pragma once

#include "QVXCollectionOf.h"
#include "QVXVisit.h"

#include <cstdint>

class QVXPatient;

// Every visit of one patient, held inside the patient file; the owner key
// is the patient's key. The data store loads the visits newest first, so
// the latest visit is item 0.
class QVXVisitsCollection : public QVXCollectionOf<QVXVisit>
{
public:
    // Sort criterion: the visit time (newest first by default).
    static constexpr int32_t SortByVisitDateTime = 12;
    // Validation code: the current visit's account is used by another visit.
    static constexpr int32_t DuplicateAccount = 30;

    QVXVisitsCollection();

    // No visits, no patient, newest visits first.
    void Clear() override;
    // Without a current visit the collection is valid. Otherwise the current
    // visit is validated, and its account, when it has one, may not equal
    // (ignoring letter case) that of any other visit: code 30, the item
    // index left as it was.
    bool Validate(QVXValidationError& error) const override;
    // Modified, and only the first (current) visit marked as new.
    void MarkAsNew() override;
    bool ValidateCollection(QVXValidationError& error) const override;

    // Borrowed, never freed; null after Clear.
    QVXPatient* GetPatient() const { return m_patient; }
    void SetPatient(QVXPatient* patient) { m_patient = patient; }

private:
    QVXPatient* m_patient = nullptr;
};
