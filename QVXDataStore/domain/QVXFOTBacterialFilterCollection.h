#pragma once

#include "QVXCollectionOf.h"
#include "QVXFOTBacterialFilter.h"

// The catalogued bacterial filters of the forced-oscillation test.
class QVXFOTBacterialFilterCollection : public QVXCollectionOf<QVXFOTBacterialFilter>
{
public:
    QVXFOTBacterialFilterCollection() : QVXCollectionOf("FOT bacterial filter") {}
};
