#pragma once

#include "QVXCollectionOf.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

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
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXDeltaCO2Effort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of the results over the
    // selected efforts before it (values of 0.0 left out; VD/VT is not
    // averaged) and the trace of the stage's RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
