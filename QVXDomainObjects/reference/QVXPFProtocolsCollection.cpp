/*
 * Gives the base collection the item name and sort criterion for protocols.
 */
#include "QVXPFProtocolsCollection.h"

QVXPFProtocolsCollection::QVXPFProtocolsCollection() : QVXCollectionOf("PF protocal", 6) {}
