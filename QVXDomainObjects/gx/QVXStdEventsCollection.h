#pragma once

#include "QVXCollectionOf.h"
#include "QVXStdEvent.h"

// The standard events of the gas-exchange event list.
class QVXStdEventsCollection : public QVXCollectionOf<QVXStdEvent>
{
public:
    QVXStdEventsCollection() : QVXCollectionOf("std event") {}
};
