#pragma once

#include <cstdint>
#include <string>

// The database key of one row: a GUID text or a decimal row id, kept upper
// case, and whether a key has been assigned at all.
class QVXStoreKey
{
public:
    QVXStoreKey() = default;

    // Texts compare exactly, and the is-set flags must agree too.
    bool operator==(const QVXStoreKey& other) const;

    // The text when the key is set; an empty text when it is not.
    std::string GetKey() const;
    // The text read as a decimal number by atol's rules (leading digits, 0
    // when there are none), whether the key is set or not. Out-of-range
    // numbers stop at the 32-bit limits.
    int32_t GetLongKey() const;

    // A non-empty text is stored upper-cased and sets the key. An empty text
    // only unsets the key; the stored text stays as it was.
    void SetKey(const std::string& text);
    void SetKey(int32_t rowId);

    void Clear();

private:
    std::string m_keyText;
    bool m_isSet = false;
};
