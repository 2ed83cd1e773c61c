#pragma once

#include "QVXCollectionOf.h"
#include "QVXStrapGraphEffort.h"
#include "QVXTypedEffortsCollection.h"

// The copies of strap efforts the strap graph draws, in the order the graph
// puts them (by effort time). Never stored: a calculation leaves it alone.
class QVXStrapGraphEffortsCollection : public QVXCollectionOf<QVXStrapGraphEffort, QVXTypedEffortsCollection>
{
public:
    QVXStrapGraphEffortsCollection() : QVXCollectionOf("Strap Graph effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStrapGraphEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXStrapGraphEffort row;
        InsertEmptySDEffortFrom(row);
    }
};
