#pragma once

#include "QVXCodedListEntry.h"

// A medication the program offers for a visit.
class QVXMedication : public QVXCodedListEntry
{
public:
    QVXMedication() = default;
    QVXMedication(const QVXMedication& other) = default;
    QVXMedication& operator=(const QVXMedication& other) = default;
    ~QVXMedication() override = default;
};
