#include "QVXChallengeAgentsCollection.h"

QVXChallengeAgentsCollection::QVXChallengeAgentsCollection() : QVXCollectionOf("challenge agent") {}
