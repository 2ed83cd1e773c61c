#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXDynamicEffort.h"

class QVXVisit;

// The dynamic-compliance efforts of a visit.
class QVXDynamicEffortsCollection : public QVXCollectionOf<QVXDynamicEffort, QVXTypedEffortsCollection>
{
public:
    QVXDynamicEffortsCollection() : QVXCollectionOf("dynamic effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXDynamicEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXDynamicEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXDynamicEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of each value over the
    // selected efforts before it (values of 0.0 left out) and a copy of the
    // trace of the stage's RpLp effort; its compliance ratio is then taken
    // from its mean compliance.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
