/*
 * Hands the base collection its name and sort criterion 6.
 */
#include "QVXGXPredAuthorsCollection.h"

QVXGXPredAuthorsCollection::QVXGXPredAuthorsCollection()
    : QVXCollectionOf("GX Pred Authors", DefaultSortCriteria)
{
}
