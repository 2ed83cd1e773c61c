#pragma once

#include "QVXCodedListEntry.h"

// A diagnosis the program offers for a visit.
class QVXDiagnosis : public QVXCodedListEntry
{
public:
    QVXDiagnosis() = default;
    QVXDiagnosis(const QVXDiagnosis& other) = default;
    QVXDiagnosis& operator=(const QVXDiagnosis& other) = default;
    ~QVXDiagnosis() override = default;
};
