#pragma once

#include "QVXDomainObject.h"
#include "QVXHeaderFieldsCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A stored report header: a named set of positioned fields that a report
// prints at the top of its pages, as its header or its sub-header.
class QVXHeader : public QVXDomainObject
{
public:
    // Validation codes; the fields add their own.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t FieldsMissing = 3;

    QVXHeader();
    // Both copy the record flags and every member, the fields too.
    QVXHeader(const QVXHeader& other) = default;
    QVXHeader& operator=(const QVXHeader& other) = default;
    ~QVXHeader() override = default;

    // No name, no key, type 0, no fields.
    void Clear() override;
    // A name, at least one field, then the fields themselves.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the fields changed.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // Stored as one byte.
    int32_t GetHeaderType() const { return m_headerType; }
    void SetHeaderType(int32_t headerType) { m_headerType = headerType; }
    QVXHeaderFieldsCollection& GetFields() { return m_fields; }
    const QVXHeaderFieldsCollection& GetFields() const { return m_fields; }

private:
    std::string m_name;
    QVXStoreKey m_key;
    int32_t m_headerType = 0;
    QVXHeaderFieldsCollection m_fields;
};
