#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISPFTest.h"

// The pulmonary-function test values of one set-up. The owner key is the set-up's id as decimal text.
class QVXHISPFTestCollection : public QVXCollectionOf<QVXHISPFTest>
{
public:
    QVXHISPFTestCollection() : QVXCollectionOf("HIS PF test") {}
};
