#pragma once

#include "QVXUIHooks.h"

// Shows the wait cursor for as long as the object lives.
class QVXWaitCursor
{
public:
    QVXWaitCursor() { QVXShowWaitCursor(true); }
    ~QVXWaitCursor() { QVXShowWaitCursor(false); }
    QVXWaitCursor(const QVXWaitCursor&) = delete;
    QVXWaitCursor& operator=(const QVXWaitCursor&) = delete;
};
