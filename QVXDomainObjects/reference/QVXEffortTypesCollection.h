#pragma once

#include "QVXCollectionOf.h"
#include "QVXEffortType.h"

// The effort types offered to the test screens, loaded in identifier order.
class QVXEffortTypesCollection : public QVXCollectionOf<QVXEffortType>
{
public:
    QVXEffortTypesCollection();
};
