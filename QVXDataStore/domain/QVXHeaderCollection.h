#pragma once

#include "QVXCollectionOf.h"
#include "QVXHeader.h"

// The stored report headers, listed by name without their fields.
class QVXHeaderCollection : public QVXCollectionOf<QVXHeader>
{
public:
    QVXHeaderCollection() : QVXCollectionOf("header") {}
};
