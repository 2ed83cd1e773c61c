#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXPlethEffort.h"

class QVXVisit;

// The body-plethysmography efforts of a visit.
class QVXPlethEffortsCollection : public QVXCollectionOf<QVXPlethEffort, QVXTypedEffortsCollection>
{
public:
    QVXPlethEffortsCollection() : QVXCollectionOf("pleth effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXPlethEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXPlethEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXPlethEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
};
