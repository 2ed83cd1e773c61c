#pragma once

#include "QVXCollectionOf.h"
#include "QVXNICOEffort.h"
#include "QVXPFEffortsCollection.h"

// The CO2-rebreathing efforts of a gas-exchange test. They have no
// predicted or SD row, no best-of effort and no RpLp effort.
class QVXNICOEffortsCollection : public QVXCollectionOf<QVXNICOEffort, QVXPFEffortsCollection>
{
public:
    QVXNICOEffortsCollection() : QVXCollectionOf("NICO effort") {}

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
