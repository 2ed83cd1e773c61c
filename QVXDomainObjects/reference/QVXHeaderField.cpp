/*
 * Resets a header field, layout values included, and keeps it from reporting changes of its own.
 */
#include "QVXHeaderField.h"

namespace
{
// Same code as the member initializer in the class; change both together.
constexpr int32_t ClearedFontSize = 2;
}

QVXHeaderField::QVXHeaderField()
{
    Clear();
}

void QVXHeaderField::Clear()
{
    m_key.Clear();
    m_type = 0;
    m_label.clear();
    m_left = 0.0;
    m_top = 0.0;
    m_width = 0.0;
    m_height = 0.0;
    m_alignment = 0;
    m_fontSize = ClearedFontSize;
    m_fontStyle = 0;
    m_color = 0;
    m_canGrow = false;
    m_layoutFlag = 0;
    m_layoutValues.fill(0);
    QVXDomainObject::Clear();
}

// The inherited flag is ignored here, even if set.
bool QVXHeaderField::IsModified() const
{
    return false;
}
