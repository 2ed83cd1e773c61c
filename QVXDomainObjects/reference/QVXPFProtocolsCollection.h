#pragma once

#include "QVXCollectionOf.h"
#include "QVXPFProtocol.h"

// The pulmonary-function protocols that the set-up screens list and edit,
// in name order (sort criterion 6, the only one their load takes).
class QVXPFProtocolsCollection : public QVXCollectionOf<QVXPFProtocol>
{
public:
    QVXPFProtocolsCollection();
};
