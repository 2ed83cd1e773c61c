#pragma once

#include <cstdint>

// What a failed Validate found: which item and which rule. Validate only
// fills it; the caller reads the fields directly.
class QVXValidationError
{
public:
    QVXValidationError();

    void Clear();

    // Index of the failing item of a collection, or of the entry that a
    // record's own rule names; -1 when none.
    int32_t itemIndex;
    // Reset with the others; nothing fills it.
    int32_t secondIndex;
    // Number of the failed rule, defined by the validated class; -1 when none.
    int32_t errorCode;
};
