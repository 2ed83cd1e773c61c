/*
 * Passes the base collection an item name and no sort criterion.
 */
#include "QVXEffortTypesCollection.h"

QVXEffortTypesCollection::QVXEffortTypesCollection() : QVXCollectionOf("effort type") {}
