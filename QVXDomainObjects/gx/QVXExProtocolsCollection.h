#pragma once

#include "QVXCollectionOf.h"
#include "QVXExProtocol.h"

#include <string>

// The exercise protocols offered for a test, sorted by name by default.
class QVXExProtocolsCollection : public QVXCollectionOf<QVXExProtocol>
{
public:
    QVXExProtocolsCollection() : QVXCollectionOf("ExProtocol", 14) {}

    // The first protocol whose name equals the text exactly, letter case
    // included; null when none does.
    QVXExProtocol* FindByName(const std::string& name);
    const QVXExProtocol* FindByName(const std::string& name) const;
};
