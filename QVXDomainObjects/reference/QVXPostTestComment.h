#pragma once

#include "QVXCodedListEntry.h"

// A comment the program offers after a test.
class QVXPostTestComment : public QVXCodedListEntry
{
public:
    QVXPostTestComment() = default;
    QVXPostTestComment(const QVXPostTestComment& other) = default;
    QVXPostTestComment& operator=(const QVXPostTestComment& other) = default;
    ~QVXPostTestComment() override = default;
};
