/*
 * Hands the base collection its item name; everything else is inherited.
 */
#include "QVXRaceCorrectionsCollection.h"

QVXRaceCorrectionsCollection::QVXRaceCorrectionsCollection() : QVXCollectionOf("race correction") {}
