#pragma once

#include "QVXCollectionOf.h"
#include "QVXGXECGInterp.h"

// The pick list of ECG interpretations, edited and stored as a whole.
class QVXGXECGInterpsCollection : public QVXCollectionOf<QVXGXECGInterp>
{
public:
    QVXGXECGInterpsCollection() : QVXCollectionOf("GX ECG Interps") {}
};
