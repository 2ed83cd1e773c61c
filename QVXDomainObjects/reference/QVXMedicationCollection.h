#pragma once

#include "QVXCollectionOf.h"
#include "QVXMedication.h"

// The medications offered for visits, edited and stored as one list.
class QVXMedicationCollection : public QVXCollectionOf<QVXMedication>
{
public:
    QVXMedicationCollection() : QVXCollectionOf("medication") {}
};
