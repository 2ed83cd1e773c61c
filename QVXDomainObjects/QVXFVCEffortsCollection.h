#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXFVCEffort.h"

class QVXVisit;

// The forced-vital-capacity efforts of a visit.
class QVXFVCEffortsCollection : public QVXCollectionOf<QVXFVCEffort, QVXTypedEffortsCollection>
{
public:
    QVXFVCEffortsCollection() : QVXCollectionOf("FVC efforts") {}

    void InsertEmptyPredEffort() override
    {
        QVXFVCEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXFVCEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXFVCEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
};
