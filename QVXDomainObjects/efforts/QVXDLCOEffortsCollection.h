#pragma once

#include "QVXCollectionOf.h"
#include "QVXDLCOEffort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

// The single-breath diffusion efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXDLCOEffortsCollection : public QVXCollectionOf<QVXDLCOEffort, QVXTypedEffortsCollection>
{
public:
    QVXDLCOEffortsCollection() : QVXCollectionOf("DLCO effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXDLCOEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXDLCOEffort row;
        InsertEmptySDEffortFrom(row);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXDLCOEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of the results of the
    // selected efforts before it (values of 0.0 left out) and RV/TLC from
    // those means. The measured inputs and the collection protocol of a
    // single selected effort carry over; of several they mean nothing and
    // are cleared. Its traces are those of the stage's RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
