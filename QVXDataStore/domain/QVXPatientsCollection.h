#pragma once

#include "QVXCollectionOf.h"
#include "QVXPatient.h"
#include "QVXStoreKey.h"

#include <cstdint>

// The patients of the database, one item each. With a site or a review
// status set, only the patients with a visit of that site or status.
class QVXPatientsCollection : public QVXCollectionOf<QVXPatient>
{
public:
    // Sorted by the criteria of QVXPatientVisitCollection: a patient's
    // column; only the list filtered by site or review status also takes
    // the visit time, in the order of the visit list it is drawn from.
    QVXPatientsCollection() : QVXCollectionOf("patient") { Clear(); }

    // No items, no filters.
    void Clear() override
    {
        QVXCollectionOf::Clear();
        m_siteFilter.Clear();
        m_reviewStatusFilter = 0;
    }

    // Set: only the patients with a visit of this site.
    QVXStoreKey& GetSiteFilter() { return m_siteFilter; }
    const QVXStoreKey& GetSiteFilter() const { return m_siteFilter; }
    void SetSiteFilter(const QVXStoreKey& siteKey) { m_siteFilter = siteKey; }
    // Not 0: only the patients with a visit of this review status id.
    uint8_t GetReviewStatusFilter() const { return m_reviewStatusFilter; }
    void SetReviewStatusFilter(uint8_t reviewStatusId) { m_reviewStatusFilter = reviewStatusId; }

private:
    QVXStoreKey m_siteFilter;
    uint8_t m_reviewStatusFilter = 0;
};
