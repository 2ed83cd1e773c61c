#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXPlethEffort.h"

class QVXVisit;

// The body-plethysmography efforts of a visit.
class QVXPlethEffortsCollection : public QVXCollectionOf<QVXPlethEffort, QVXTypedEffortsCollection>
{
public:
    QVXPlethEffortsCollection() : QVXCollectionOf("pleth effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXPlethEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXPlethEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXPlethEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

    // The base's step for every effort, then the predicted row takes the
    // predicted VC, IC and ERV of the SVC test's predicted row.
    int ComputeCrossTestVariables(QVXVisit* visit) override;
    // Sets one selection flag of the effort at the index and recalculates
    // its stage's best-of effort, whose index goes to artificialIndex. Unlike
    // SetEffortSelected it keeps no RpLp effort selected.
    virtual void SetEffortFlagSelected(int effortIndex, int& artificialIndex, bool value, QVXVisit* visit,
                                       int flagIndex);

protected:
    // The stage's best-of effort gets, per variable, the mean of the values
    // other than 0.0 over the efforts before it: the resistance results of
    // the RAW-selected ones, the volume results of the TGV-selected ones and
    // the panting frequency of both; the lines and traces of the stage's
    // RpLp effort (none without one); then its cross-test values. It ends
    // with no flag set.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
