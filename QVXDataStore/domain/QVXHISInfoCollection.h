#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISInfo.h"

// The information items of one set-up. The owner key is the set-up's id as decimal text.
class QVXHISInfoCollection : public QVXCollectionOf<QVXHISInfo>
{
public:
    QVXHISInfoCollection() : QVXCollectionOf("HIS info") {}
};
