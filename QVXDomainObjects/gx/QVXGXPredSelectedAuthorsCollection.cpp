/*
 * Hands the base collection its name and no other setting.
 */
#include "QVXGXPredSelectedAuthorsCollection.h"

QVXGXPredSelectedAuthorsCollection::QVXGXPredSelectedAuthorsCollection()
    : QVXCollectionOf("GX Pred Selected Authors")
{
}
