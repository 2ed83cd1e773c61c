#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXPredSelectedAuthor.h"

// The chosen gas-exchange authors, one item per variable, sex and group. The
// items of one variable stay next to each other: the data store writes each
// run of them as one row.
class QVXGXPredSelectedAuthorsCollection : public QVXCollectionOf<QVXGXPredSelectedAuthor>
{
public:
    QVXGXPredSelectedAuthorsCollection();
};
