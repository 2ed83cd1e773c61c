#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXP100Effort.h"

class QVXVisit;

// The occlusion-pressure efforts of a visit.
class QVXP100EffortsCollection : public QVXCollectionOf<QVXP100Effort, QVXTypedEffortsCollection>
{
public:
    QVXP100EffortsCollection() : QVXCollectionOf("P100 effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXP100Effort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXP100Effort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXP100Effort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of each value over the
    // selected efforts before it (values of 0.0 left out) and a copy of the
    // trace of the stage's RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
