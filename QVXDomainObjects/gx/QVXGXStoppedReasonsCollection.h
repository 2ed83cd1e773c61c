#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXStoppedReason.h"

// The pick list of reasons for stopping, edited and stored as a whole.
class QVXGXStoppedReasonsCollection : public QVXCollectionOf<QVXGXStoppedReason>
{
public:
    QVXGXStoppedReasonsCollection() : QVXCollectionOf("GX Stopped Reason") {}
};
