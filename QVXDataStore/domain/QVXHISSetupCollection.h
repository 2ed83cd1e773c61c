#pragma once

#include "QVXCollectionOf.h"
#include "QVXHISSetup.h"

// The hospital-information set-ups, in id order.
class QVXHISSetupCollection : public QVXCollectionOf<QVXHISSetup>
{
public:
    QVXHISSetupCollection() : QVXCollectionOf("HIS setup") {}
};
