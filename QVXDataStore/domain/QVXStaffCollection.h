#pragma once

#include "QVXCollectionOf.h"
#include "QVXStaff.h"

// The staff members of table Staff, deleted ones included, by last name.
class QVXStaffCollection : public QVXCollectionOf<QVXStaff>
{
public:
    QVXStaffCollection() : QVXCollectionOf("staff") {}
};
