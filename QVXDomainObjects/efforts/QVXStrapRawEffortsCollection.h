#pragma once

#include "QVXCollectionOf.h"
#include "QVXStrapRawEffort.h"
#include "QVXTypedEffortsCollection.h"

// The strap airway-resistance efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXStrapRawEffortsCollection : public QVXCollectionOf<QVXStrapRawEffort, QVXTypedEffortsCollection>
{
public:
    QVXStrapRawEffortsCollection() : QVXCollectionOf("Strap effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStrapRawEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXStrapRawEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
