#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXMIPMEPEffort.h"

class QVXVisit;

// The respiratory-pressure efforts of a visit.
class QVXMIPMEPEffortsCollection : public QVXCollectionOf<QVXMIPMEPEffort, QVXTypedEffortsCollection>
{
public:
    QVXMIPMEPEffortsCollection() : QVXCollectionOf("MipMep effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXMIPMEPEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXMIPMEPEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXMIPMEPEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
};
