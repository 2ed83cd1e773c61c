/*
 * Supplies the item name, without a sort criterion, to the base collection.
 */
#include "QVXPredAuthorsCollection.h"

QVXPredAuthorsCollection::QVXPredAuthorsCollection() : QVXCollectionOf("pred authors") {}
