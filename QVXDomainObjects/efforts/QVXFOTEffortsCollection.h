#pragma once

#include "QVXCollectionOf.h"
#include "QVXFOTEffort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

// The forced-oscillation efforts of a visit, with their predicted and SD
// rows and the best-of effort of each protocol stage.
class QVXFOTEffortsCollection : public QVXCollectionOf<QVXFOTEffort, QVXTypedEffortsCollection>
{
public:
    QVXFOTEffortsCollection() : QVXCollectionOf("FOT effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXFOTEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXFOTEffort row;
        InsertEmptySDEffortFrom(row);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXFOTEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets, for every FOT variable (the indices
    // and each point's R, X and coherence), the mean of the values other
    // than 0.0 of the selected efforts before it; then its cross-test step.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
