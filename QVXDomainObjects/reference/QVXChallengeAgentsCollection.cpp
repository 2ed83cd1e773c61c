/*
 * Hands the base collection its item name and the sort criterion for loads.
 */
#include "QVXChallengeAgentsCollection.h"

QVXChallengeAgentsCollection::QVXChallengeAgentsCollection() : QVXCollectionOf("challenge agent", 7) {}
