#pragma once

#include "QVXCollectionOf.h"
#include "QVXPredVariable.h"

// The equations of one author, one item per variable and equation type.
class QVXPredVariablesCollection : public QVXCollectionOf<QVXPredVariable>
{
public:
    // A validation error code: two items share variable id and type.
    static constexpr int32_t DuplicateVariable = 3;

    QVXPredVariablesCollection();
    QVXPredVariablesCollection(const QVXPredVariablesCollection& other);
    // Copies of the items in order, the current index, the record flags and
    // the owner key; sort and filter stay at their defaults.
    QVXPredVariablesCollection& operator=(const QVXPredVariablesCollection& other);
    ~QVXPredVariablesCollection() override = default;

    // An author may hold several equation types for a variable, but each
    // type once: the later item of the first duplicate pair fails.
    bool ValidateCollection(QVXValidationError& error) const override;
};
