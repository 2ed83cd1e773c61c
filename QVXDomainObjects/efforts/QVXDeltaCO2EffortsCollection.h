#pragma once

#include "QVXCollectionOf.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXTypedEffortsCollection.h"

// The delta-CO2 efforts of a visit, with their predicted and SD rows and
// the best-of effort of each protocol stage.
class QVXDeltaCO2EffortsCollection : public QVXCollectionOf<QVXDeltaCO2Effort, QVXTypedEffortsCollection>
{
public:
    QVXDeltaCO2EffortsCollection() : QVXCollectionOf("DeltaCO2 effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXDeltaCO2Effort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXDeltaCO2Effort row;
        InsertEmptySDEffortFrom(row);
    }
};
