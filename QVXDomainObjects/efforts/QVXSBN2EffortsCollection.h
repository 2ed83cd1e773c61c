#pragma once

#include "QVXCollectionOf.h"
#include "QVXSBN2Effort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

// The single-breath nitrogen efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXSBN2EffortsCollection : public QVXCollectionOf<QVXSBN2Effort, QVXTypedEffortsCollection>
{
public:
    QVXSBN2EffortsCollection() : QVXCollectionOf("SBN2 effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXSBN2Effort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXSBN2Effort row;
        InsertEmptySDEffortFrom(row);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXSBN2Effort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of every result over the
    // selected efforts before it (values of 0.0 left out) and the traces of
    // the stage's RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
