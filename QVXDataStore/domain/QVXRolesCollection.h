#pragma once

#include "QVXCollectionOf.h"
#include "QVXRole.h"

// The roles of table Role, deleted ones included, by name.
class QVXRolesCollection : public QVXCollectionOf<QVXRole>
{
public:
    QVXRolesCollection() : QVXCollectionOf("role") {}
};
