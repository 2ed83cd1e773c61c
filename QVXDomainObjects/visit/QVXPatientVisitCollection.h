#pragma once

#include "QVXCollectionOf.h"
#include "QVXPatientVisit.h"
#include "QVXStoreKey.h"

#include <cstdint>

// The rows of the visit list, the program's main window: one row per visit
// of every patient, which the data store loads in the collection's sort
// order and, when set, only for one site or one review status.
class QVXPatientVisitCollection : public QVXCollectionOf<QVXPatientVisit>
{
public:
    // Sort criteria; each orders by its column, then by the visit time
    // newest first.
    static constexpr int32_t SortByPatientGUID = 0;
    static constexpr int32_t SortByPatientIDNum = 1;
    static constexpr int32_t SortByLastTest = 2;
    static constexpr int32_t SortByPatientLastName = 3;
    static constexpr int32_t SortByPatientFirstName = 4;
    static constexpr int32_t SortByPatientMidName = 5;
    // The visit time alone.
    static constexpr int32_t SortByVisitDateTime = 12;

    QVXPatientVisitCollection();

    // No rows, no filters, newest visits first.
    void Clear() override;
    // Only the current row is validated; without one the list is valid.
    bool Validate(QVXValidationError& error) const override;
    // Modified, and only the first row marked as new.
    void MarkAsNew() override;
    bool ValidateCollection(QVXValidationError& error) const override;

    // Index of the first row whose PatVisitID, read as a number, is the id;
    // 0 when no row has it, as for the first row.
    int FindIndexByID(int32_t id) const;

    // Set: only the visits of this site.
    QVXStoreKey& GetSiteFilter() { return m_siteFilter; }
    const QVXStoreKey& GetSiteFilter() const { return m_siteFilter; }
    void SetSiteFilter(const QVXStoreKey& siteKey) { m_siteFilter = siteKey; }
    // Not 0: only the visits with this review status id.
    uint8_t GetReviewStatusFilter() const { return m_reviewStatusFilter; }
    void SetReviewStatusFilter(uint8_t reviewStatusId) { m_reviewStatusFilter = reviewStatusId; }

private:
    QVXStoreKey m_siteFilter;
    uint8_t m_reviewStatusFilter = 0;
};
