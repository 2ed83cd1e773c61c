/*
 * Hands the base collection its item name; everything else is inherited.
 */
#include "QVXPredSelectedAuthorsCollection.h"

QVXPredSelectedAuthorsCollection::QVXPredSelectedAuthorsCollection() : QVXCollectionOf("pred selected author")
{
}
