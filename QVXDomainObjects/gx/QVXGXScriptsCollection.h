#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXScript.h"

// The gas-exchange scripts offered for a test, sorted by name by default.
class QVXGXScriptsCollection : public QVXCollectionOf<QVXGXScript>
{
public:
    QVXGXScriptsCollection() : QVXCollectionOf("GX scrips", 19) {}
};
