/*
 * Looks protocols up by name with a linear search, returning a pointer to the item itself.
 */
#include "QVXExProtocolsCollection.h"

#include <utility>

QVXExProtocol* QVXExProtocolsCollection::FindByName(const std::string& name)
{
    // Without as_const this overload would call itself endlessly.
    return const_cast<QVXExProtocol*>(std::as_const(*this).FindByName(name));
}

const QVXExProtocol* QVXExProtocolsCollection::FindByName(const std::string& name) const
{
    for (const QVXExProtocol& protocol : GetItems())
        if (protocol.GetName() == name)
            return &protocol;
    return nullptr;
}
