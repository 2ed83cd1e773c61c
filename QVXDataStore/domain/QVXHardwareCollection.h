#pragma once

#include "QVXCollectionOf.h"
#include "QVXHardware.h"

// The analyzer models of table Hardware, in description order.
class QVXHardwareCollection : public QVXCollectionOf<QVXHardware>
{
public:
    QVXHardwareCollection() : QVXCollectionOf("hardware") {}
};
