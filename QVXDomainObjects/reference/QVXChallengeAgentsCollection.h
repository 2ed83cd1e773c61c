#pragma once

#include "QVXChallengeAgent.h"
#include "QVXCollectionOf.h"

// The challenge agents a protocol can name, loaded in name order (sort
// criterion 7, the only one their load takes).
class QVXChallengeAgentsCollection : public QVXCollectionOf<QVXChallengeAgent>
{
public:
    QVXChallengeAgentsCollection();
};
