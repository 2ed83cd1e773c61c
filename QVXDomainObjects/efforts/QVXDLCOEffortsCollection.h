#pragma once

#include "QVXCollectionOf.h"
#include "QVXDLCOEffort.h"
#include "QVXTypedEffortsCollection.h"

// The single-breath diffusion efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXDLCOEffortsCollection : public QVXCollectionOf<QVXDLCOEffort, QVXTypedEffortsCollection>
{
public:
    QVXDLCOEffortsCollection() : QVXCollectionOf("DLCO effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXDLCOEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXDLCOEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
