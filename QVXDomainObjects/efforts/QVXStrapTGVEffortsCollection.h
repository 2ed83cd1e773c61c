#pragma once

#include "QVXCollectionOf.h"
#include "QVXStrapTGVEffort.h"
#include "QVXTypedEffortsCollection.h"

// The strap thoracic-gas-volume efforts of a visit, with their predicted
// and SD rows and the best-of effort of each protocol stage.
class QVXStrapTGVEffortsCollection : public QVXCollectionOf<QVXStrapTGVEffort, QVXTypedEffortsCollection>
{
public:
    QVXStrapTGVEffortsCollection() : QVXCollectionOf("Strap effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStrapTGVEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXStrapTGVEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
