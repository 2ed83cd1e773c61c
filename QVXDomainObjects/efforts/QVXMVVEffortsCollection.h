#pragma once

#include "QVXCollectionOf.h"
#include "QVXPFEffortsCollection.h"
#include "QVXMVVEffort.h"

class QVXVisit;

// The maximal-voluntary-ventilation efforts of a visit. MVV efforts have no
// best-of effort, so the collection keeps the plain efforts-collection base.
class QVXMVVEffortsCollection : public QVXCollectionOf<QVXMVVEffort, QVXPFEffortsCollection>
{
public:
    QVXMVVEffortsCollection() : QVXCollectionOf("MVV effort") {}

    void InsertEmptyPredEffort() override
    {
        QVXMVVEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXMVVEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
};
