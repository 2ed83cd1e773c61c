#pragma once

#include "QVXCollectionOf.h"
#include "QVXFOTEffort.h"
#include "QVXTypedEffortsCollection.h"

// The forced-oscillation efforts of a visit, with their predicted and SD
// rows and the best-of effort of each protocol stage.
class QVXFOTEffortsCollection : public QVXCollectionOf<QVXFOTEffort, QVXTypedEffortsCollection>
{
public:
    QVXFOTEffortsCollection() : QVXCollectionOf("FOT effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXFOTEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXFOTEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
