#pragma once

#include "QVXCollectionOf.h"
#include "QVXPFEffortsCollection.h"
#include "QVXTrendEffort.h"

// The points of a dose-response trend, held by value. The caller keeps
// them in time order: it sets the current index in front of the first later
// point and inserts there.
class QVXTrendEffortsCollection : public QVXCollectionOf<QVXTrendEffort, QVXPFEffortsCollection>
{
public:
    QVXTrendEffortsCollection() : QVXCollectionOf("trend effort") {}
};
