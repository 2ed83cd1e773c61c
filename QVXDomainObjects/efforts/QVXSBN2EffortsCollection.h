#pragma once

#include "QVXCollectionOf.h"
#include "QVXSBN2Effort.h"
#include "QVXTypedEffortsCollection.h"

// The single-breath nitrogen efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXSBN2EffortsCollection : public QVXCollectionOf<QVXSBN2Effort, QVXTypedEffortsCollection>
{
public:
    QVXSBN2EffortsCollection() : QVXCollectionOf("SBN2 effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXSBN2Effort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXSBN2Effort row;
        InsertEmptySDEffortFrom(row);
    }
};
