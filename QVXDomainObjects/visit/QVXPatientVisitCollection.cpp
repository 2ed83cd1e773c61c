/*
 * Keeps the visit list's filters beside its rows and settles what validating, marking and
 * searching mean for a list that is mainly shown. The filters are only stored here, and Clear
 * drops them together with the rows, so set them after clearing and before loading.
 */
#include "QVXPatientVisitCollection.h"

QVXPatientVisitCollection::QVXPatientVisitCollection() : QVXCollectionOf("visit", SortByVisitDateTime, true)
{
    Clear();
}

void QVXPatientVisitCollection::Clear()
{
    QVXCollectionOf::Clear();
    m_siteFilter.Clear();
    m_reviewStatusFilter = 0;
}

bool QVXPatientVisitCollection::Validate(QVXValidationError& error) const
{
    // Validation never reports, so a current index that designates no row
    // counts as no current row.
    const int index = GetCurrentIndex();
    if (index < 0 || index >= GetCount())
        return true;
    return GetItems()[static_cast<size_t>(index)].Validate(error);
}

void QVXPatientVisitCollection::MarkAsNew()
{
    SetModified(true);
    if (GetCount() > 0)
        GetItemAs(0)->MarkAsNew();
}

bool QVXPatientVisitCollection::ValidateCollection(QVXValidationError&) const
{
    return true;
}

int QVXPatientVisitCollection::FindIndexByID(int32_t id) const
{
    const auto& rows = GetItems();
    for (size_t index = 0; index < rows.size(); ++index)
    {
        if (rows[index].GetPatVisitID().GetLongKey() == id)
            return static_cast<int>(index);
    }
    // An empty list also answers 0, so compare the count and the row's id before relying on the
    // index.
    return 0;
}
