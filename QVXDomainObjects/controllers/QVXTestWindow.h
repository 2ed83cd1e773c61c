#pragma once

#include <cstdint>

// Where a controller that runs its own worker thread posts its messages
// (data ready, live value, status, switch and output waits). A Qt screen's
// bridge turns each post into a queued signal with the same codes; the post
// must not block.
class QVXTestWindow
{
public:
    virtual ~QVXTestWindow() = default;
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
