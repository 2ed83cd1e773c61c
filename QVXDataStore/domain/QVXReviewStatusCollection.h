#pragma once

#include "QVXCollectionOf.h"
#include "QVXReviewStatus.h"

// The states of the review workflow, in id order.
class QVXReviewStatusCollection : public QVXCollectionOf<QVXReviewStatus>
{
public:
    QVXReviewStatusCollection() : QVXCollectionOf("review status") {}
};
