#pragma once

#include "QVXCollectionOf.h"
#include "QVXHeaderField.h"

// The fields of one report header, in the order they are stored; the owner
// key is the header's key.
class QVXHeaderFieldsCollection : public QVXCollectionOf<QVXHeaderField>
{
public:
    QVXHeaderFieldsCollection();

    // Any set of fields is a valid header layout.
    bool ValidateCollection(QVXValidationError& error) const override;
};
