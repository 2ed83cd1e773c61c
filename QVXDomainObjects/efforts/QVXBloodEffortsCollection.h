#pragma once

#include "QVXCollectionOf.h"
#include "QVXBloodEffort.h"
#include "QVXPFEffortsCollection.h"

// The blood samples of a visit, with their predicted and SD rows. Blood
// samples are not staged: there is no best-of effort and no RpLp effort.
class QVXBloodEffortsCollection : public QVXCollectionOf<QVXBloodEffort, QVXPFEffortsCollection>
{
public:
    QVXBloodEffortsCollection() : QVXCollectionOf("blood effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXBloodEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXBloodEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
