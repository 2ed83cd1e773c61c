#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXPredVariable.h"

// The equations of one gas-exchange author, one item per variable.
class QVXGXPredVariablesCollection : public QVXCollectionOf<QVXGXPredVariable>
{
public:
    // A validation error code: two items share a variable id.
    static constexpr int32_t DuplicateVariable = 3;

    QVXGXPredVariablesCollection();

    // An author holds at most one item per variable: the later item of the
    // first duplicate pair fails.
    bool ValidateCollection(QVXValidationError& error) const override;
};
