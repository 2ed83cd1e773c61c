#pragma once

#include "QVXCollectionOf.h"
#include "QVXStrapRawEffort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

// The strap airway-resistance efforts of a visit, with their predicted and
// SD rows and the best-of effort of each protocol stage.
class QVXStrapRawEffortsCollection : public QVXCollectionOf<QVXStrapRawEffort, QVXTypedEffortsCollection>
{
public:
    QVXStrapRawEffortsCollection() : QVXCollectionOf("Strap effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStrapRawEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXStrapRawEffort row;
        InsertEmptySDEffortFrom(row);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXStrapRawEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the mean of the values other than 0.0
    // of the selected efforts before it, for Raw, Gaw, sRaw, sGaw and the panting frequency; then its
    // cross-test step. It is never selected nor the RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
