#pragma once

#include "QVXCollectionOf.h"
#include "QVXStrapTGVEffort.h"
#include "QVXTypedEffortsCollection.h"

class QVXVisit;

// The strap thoracic-gas-volume efforts of a visit, with their predicted
// and SD rows and the best-of effort of each protocol stage.
class QVXStrapTGVEffortsCollection : public QVXCollectionOf<QVXStrapTGVEffort, QVXTypedEffortsCollection>
{
public:
    QVXStrapTGVEffortsCollection() : QVXCollectionOf("Strap effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStrapTGVEffort row;
        InsertEmptyPredEffortFrom(row);
    }
    void InsertEmptySDEffort() override
    {
        QVXStrapTGVEffort row;
        InsertEmptySDEffortFrom(row);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXStrapTGVEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }
    // The base's look-up, then the predicted row takes the predicted VC, IC
    // and ERV of the SVC test's predicted row, where both rows exist.
    int LookupCrossTestVariables(QVXVisit* visit) override;

protected:
    // The stage's best-of effort gets the mean of the values other than 0.0
    // of the selected efforts before it, for TGV, RV, TLC and the panting frequency; then its cross-test
    // step. It is never selected nor the RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
