#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISGXTest.h"

// The gas-exchange test values of one set-up. The owner key is the set-up's id as decimal text.
class QVXHISGXTestCollection : public QVXCollectionOf<QVXHISGXTest>
{
public:
    QVXHISGXTestCollection() : QVXCollectionOf("HIS GX test") {}
};
