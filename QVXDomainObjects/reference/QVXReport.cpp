/*
 * Resets a report definition, validates it and combines its own changed flag with that of its
 * pages.
 */
#include "QVXReport.h"

namespace
{
const char* const ClearedFontName = "Times New Roman";
}

QVXReport::QVXReport()
{
    Clear();
}

void QVXReport::Clear()
{
    m_name.clear();
    m_fontName = ClearedFontName;
    m_key.Clear();
    m_header.Clear();
    m_subHeader.Clear();
    m_drawFooter = false;
    m_pages.Clear();
    QVXDomainObject::Clear();
}

bool QVXReport::Validate(QVXValidationError& error) const
{
    // The first failure decides the code: a report with neither name nor pages gives NameMissing.
    // On success this method itself leaves the error untouched.
    if (m_name.empty())
    {
        error.errorCode = NameMissing;
        return false;
    }
    if (m_pages.GetCount() == 0)
    {
        error.errorCode = PagesMissing;
        return false;
    }
    return m_pages.Validate(error);
}

bool QVXReport::IsModified() const
{
    return QVXDomainObject::IsModified() || m_pages.IsModified();
}
