/*
 * Resets a validation result to -1, on construction and on Clear.
 */
#include "QVXValidationError.h"

QVXValidationError::QVXValidationError()
{
    Clear();
}

void QVXValidationError::Clear()
{
    itemIndex = -1;
    secondIndex = -1;
    errorCode = -1;
}
