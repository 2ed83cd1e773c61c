#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXStaticEffort.h"

class QVXVisit;

// The static-compliance efforts of a visit.
class QVXStaticEffortsCollection : public QVXCollectionOf<QVXStaticEffort, QVXTypedEffortsCollection>
{
public:
    QVXStaticEffortsCollection() : QVXCollectionOf("static effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStaticEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXStaticEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXStaticEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
};
