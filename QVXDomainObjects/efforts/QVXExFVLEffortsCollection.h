#pragma once

#include "QVXCollectionOf.h"
#include "QVXExFVLEffort.h"
#include "QVXPFEffortsCollection.h"

// The flow-volume loops taken during a gas-exchange test. They have no
// predicted or SD row, no best-of effort and no RpLp effort.
class QVXExFVLEffortsCollection : public QVXCollectionOf<QVXExFVLEffort, QVXPFEffortsCollection>
{
public:
    QVXExFVLEffortsCollection() : QVXCollectionOf("ExFVL effort") {}

    // Every effort, whatever its kind, once the collection holds one; the
    // collection is then marked modified even when nothing changes.
    int ComputeCrossTestVariables(QVXVisit* visit) override
    {
        return ForEveryEffort([visit](QVXPFEffort& effort) { effort.ComputeCrossTestVariables(visit); });
    }
    int LookupCrossTestVariables(QVXVisit* visit) override
    {
        return ForEveryEffort([visit](QVXPFEffort& effort) { effort.LookupCrossTestVariables(visit); });
    }
};
