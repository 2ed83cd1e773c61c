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

protected:
    // The stage's best-of effort gets the most negative MIP and the most
    // positive MEP of the selected efforts before it, and a trace made of
    // their selected points, each selected.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
