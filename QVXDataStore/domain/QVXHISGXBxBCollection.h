#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISGXBxB.h"

// The breath-by-breath values of one set-up. The owner key is the set-up's id as decimal text.
class QVXHISGXBxBCollection : public QVXCollectionOf<QVXHISGXBxB>
{
public:
    QVXHISGXBxBCollection() : QVXCollectionOf("HIS GX BxB") {}
};
