#pragma once

#include "QVXCollectionOf.h"
#include "QVXPFProtocol.h"

// The pulmonary-function protocols that the set-up screens list and edit.
class QVXPFProtocolsCollection : public QVXCollectionOf<QVXPFProtocol>
{
public:
    QVXPFProtocolsCollection();
};
