#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXPredAuthor.h"

// Authors of gas-exchange reference equations, loaded by name.
class QVXGXPredAuthorsCollection : public QVXCollectionOf<QVXGXPredAuthor>
{
public:
    // The sort criterion that Clear sets, ascending.
    static constexpr int32_t DefaultSortCriteria = 6;

    QVXGXPredAuthorsCollection();
};
