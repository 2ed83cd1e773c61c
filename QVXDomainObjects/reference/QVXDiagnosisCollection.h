#pragma once

#include "QVXCollectionOf.h"
#include "QVXDiagnosis.h"

// The diagnoses offered for visits, edited and stored as one list.
class QVXDiagnosisCollection : public QVXCollectionOf<QVXDiagnosis>
{
public:
    QVXDiagnosisCollection() : QVXCollectionOf("diagnosis") {}
};
