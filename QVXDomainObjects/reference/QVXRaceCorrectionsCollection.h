#pragma once

#include "QVXCollectionOf.h"
#include "QVXRaceCorrection.h"

// The race factors, one item per variable.
class QVXRaceCorrectionsCollection : public QVXCollectionOf<QVXRaceCorrection>
{
public:
    QVXRaceCorrectionsCollection();
};
