#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXSVCEffort.h"

class QVXVisit;

// The slow-vital-capacity efforts of a visit.
class QVXSVCEffortsCollection : public QVXCollectionOf<QVXSVCEffort, QVXTypedEffortsCollection>
{
public:
    QVXSVCEffortsCollection() : QVXCollectionOf("SVC effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXSVCEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXSVCEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXSVCEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets the largest vital capacity and the
    // mean inspiratory capacity and expiratory reserve volume of the
    // selected efforts before it (values of 0.0 left out), and a copy of the
    // trace of the stage's RpLp effort.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
