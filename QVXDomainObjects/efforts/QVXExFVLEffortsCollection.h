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
};
