#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXFRCEffort.h"

class QVXVisit;

// The nitrogen-washout efforts of a visit.
class QVXFRCEffortsCollection : public QVXCollectionOf<QVXFRCEffort, QVXTypedEffortsCollection>
{
public:
    QVXFRCEffortsCollection() : QVXCollectionOf("FRC effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXFRCEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXFRCEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXFRCEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
};
