#pragma once

#include "QVXCollectionOf.h"
#include "QVXPredAuthor.h"

// Authors of pulmonary-function reference equations.
class QVXPredAuthorsCollection : public QVXCollectionOf<QVXPredAuthor>
{
public:
    QVXPredAuthorsCollection();
};
