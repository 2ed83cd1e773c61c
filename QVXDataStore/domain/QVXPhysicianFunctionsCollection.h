#pragma once

#include "QVXCollectionOf.h"
#include "QVXPhysicianFunction.h"

// The physician functions, in description order.
class QVXPhysicianFunctionsCollection : public QVXCollectionOf<QVXPhysicianFunction>
{
public:
    QVXPhysicianFunctionsCollection() : QVXCollectionOf("physician function") {}
};
