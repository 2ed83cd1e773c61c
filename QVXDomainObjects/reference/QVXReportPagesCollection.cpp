#include "QVXReportPagesCollection.h"

QVXReportPagesCollection::QVXReportPagesCollection() : QVXCollectionOf("report page") {}

void QVXReportPagesCollection::Append(const QVXDomainObject& item)
{
    if (GetCount() >= MaxPages)
        return;
    QVXCollectionOf::Append(item);
}

// Inserting is held to the same limit as appending, so no way of adding
// pages goes past it.
void QVXReportPagesCollection::Insert(const QVXDomainObject& item)
{
    if (GetCount() >= MaxPages)
        return;
    QVXCollectionOf::Insert(item);
}

bool QVXReportPagesCollection::ValidateCollection(QVXValidationError&) const
{
    return true;
}
