#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <string>

// A standard event of the gas-exchange event list: a text the user can mark
// during a test without typing it.
class QVXStdEvent : public QVXDomainObject
{
public:
    QVXStdEvent();
    // Both copy the record flags and every member.
    QVXStdEvent(const QVXStdEvent& other) = default;
    QVXStdEvent& operator=(const QVXStdEvent& other) = default;
    ~QVXStdEvent() override = default;

    // Key and text empty.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }

private:
    QVXStoreKey m_key;
    std::string m_text;
};
