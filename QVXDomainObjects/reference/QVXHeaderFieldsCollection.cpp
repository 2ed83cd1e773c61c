/*
 * Names the items and accepts any set of fields, even an empty one.
 */
#include "QVXHeaderFieldsCollection.h"

QVXHeaderFieldsCollection::QVXHeaderFieldsCollection() : QVXCollectionOf("header field") {}

bool QVXHeaderFieldsCollection::ValidateCollection(QVXValidationError&) const
{
    return true;
}
