#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXFRCEffort.h"

class QVXVisit;

// The nitrogen-washout efforts of a visit.
class QVXFRCEffortsCollection : public QVXCollectionOf<QVXFRCEffort, QVXTypedEffortsCollection>
{
public:
    QVXFRCEffortsCollection() : QVXCollectionOf("FRC effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXFRCEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXFRCEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXFRCEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

    // The base's step for every effort, then the predicted row takes the
    // predicted VC, IC and ERV of the SVC test and the predicted trapped gas
    // of the pleth test, where those tests have a predicted row.
    int ComputeCrossTestVariables(QVXVisit* visit) override;

protected:
    // The stage's best-of effort gets the mean of the values other than 0.0
    // of the selected efforts before it, for FRC, anatomic dead space,
    // washout time, final N2, clearance index and switch-in error; the
    // traces of the stage's RpLp effort (none without one); then its
    // cross-test values.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
