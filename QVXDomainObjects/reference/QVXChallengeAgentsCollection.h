#pragma once

#include "QVXChallengeAgent.h"
#include "QVXCollectionOf.h"

// The challenge agents a protocol can name, loaded in name order.
class QVXChallengeAgentsCollection : public QVXCollectionOf<QVXChallengeAgent>
{
public:
    QVXChallengeAgentsCollection();
};
