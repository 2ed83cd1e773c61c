#pragma once

#include "QVXCollectionOf.h"
#include "QVXSite.h"

#include <cstdint>

// The sites the program shows and from which the operator picks the
// current one; sorted by name by default.
class QVXSitesCollection : public QVXCollectionOf<QVXSite>
{
public:
    static constexpr int32_t DefaultSortCriteria = 11;

    QVXSitesCollection() : QVXCollectionOf("site", DefaultSortCriteria) {}
};
