#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISDemographic.h"

// The demographic fields of one set-up. The owner key is the set-up's id as decimal text.
class QVXHISDemographicCollection : public QVXCollectionOf<QVXHISDemographic>
{
public:
    QVXHISDemographicCollection() : QVXCollectionOf("HIS demographic") {}
};
