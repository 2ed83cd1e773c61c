#include "QVXStoreKey.h"

#include "QVXAsciiCase.h"
#include "QVXFormat.h"

#include <cstdlib>
#include <limits>

bool QVXStoreKey::operator==(const QVXStoreKey& other) const
{
    return m_keyText == other.m_keyText && m_isSet == other.m_isSet;
}

std::string QVXStoreKey::GetKey() const
{
    return m_isSet ? m_keyText : std::string();
}

int32_t QVXStoreKey::GetLongKey() const
{
    // strtoll follows atol's rules and saturates instead of overflowing.
    const long long number = std::strtoll(m_keyText.c_str(), nullptr, 10);
    if (number > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (number < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

void QVXStoreKey::SetKey(const std::string& text)
{
    if (text.empty())
    {
        m_isSet = false;
        return;
    }
    // Keys are GUID texts and digits: ASCII is all that needs upper-casing,
    // and the process locale must not change the result.
    m_keyText = QVXAsciiUpper(text);
    m_isSet = true;
}

void QVXStoreKey::SetKey(int32_t rowId)
{
    m_keyText = QVXFormat("%d", rowId);
    m_isSet = true;
}

void QVXStoreKey::Clear()
{
    m_keyText.clear();
    m_isSet = false;
}
