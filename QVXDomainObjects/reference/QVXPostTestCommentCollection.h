#pragma once

#include "QVXCollectionOf.h"
#include "QVXPostTestComment.h"

// The post-test comments offered after tests, edited and stored as one list.
class QVXPostTestCommentCollection : public QVXCollectionOf<QVXPostTestComment>
{
public:
    QVXPostTestCommentCollection() : QVXCollectionOf("post test comment") {}
};
