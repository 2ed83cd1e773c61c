#pragma once

#include "QVXCollectionOf.h"
#include "QVXVisitAuxData.h"

// The definitions of the extra fields of a visit, edited and stored as one list.
class QVXVisitAuxDataEntriesCollection : public QVXCollectionOf<QVXVisitAuxData>
{
public:
    QVXVisitAuxDataEntriesCollection() : QVXCollectionOf("visit aux data") {}
};
