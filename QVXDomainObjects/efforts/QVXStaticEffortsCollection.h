#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXStaticEffort.h"

class QVXVisit;

// The static-compliance efforts of a visit.
class QVXStaticEffortsCollection : public QVXCollectionOf<QVXStaticEffort, QVXTypedEffortsCollection>
{
public:
    QVXStaticEffortsCollection() : QVXCollectionOf("static effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXStaticEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXStaticEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXStaticEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

protected:
    // The stage's best-of effort gets, over the efforts before it selected
    // with the matching flag, the mean inspiratory and expiratory
    // compliances, the smallest PtpMax and the mean of the other recoil
    // values, and the mean TLC, FRC and IC of the selected efforts (values
    // of 0.0 left out). Its own calculations are not run again.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;
};
