#pragma once

#include "QVXCollectionOf.h"
#include "QVXPredSelectedAuthor.h"

// The chosen authors, one item per variable, sex and age band.
class QVXPredSelectedAuthorsCollection : public QVXCollectionOf<QVXPredSelectedAuthor>
{
public:
    QVXPredSelectedAuthorsCollection();
};
