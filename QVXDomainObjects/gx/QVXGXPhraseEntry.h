#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <string>

// The shape that the gas-exchange pick lists share: a ready-made phrase
// offered when a test is reviewed, and its row key. Always valid.
class QVXGXPhraseEntry : public QVXDomainObject
{
public:
    ~QVXGXPhraseEntry() override = default;

    // No description, no key.
    void Clear() override;

    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }
    // The row id, given by the database.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }

protected:
    QVXGXPhraseEntry();
    // Both copy the record flags and every member.
    QVXGXPhraseEntry(const QVXGXPhraseEntry& other) = default;
    QVXGXPhraseEntry& operator=(const QVXGXPhraseEntry& other) = default;

private:
    std::string m_description;
    QVXStoreKey m_key;
};
