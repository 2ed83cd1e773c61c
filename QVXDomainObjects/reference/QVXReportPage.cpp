/*
 * Resets a page together with the layout configuration it holds.
 */
#include "QVXReportPage.h"

QVXReportPage::QVXReportPage()
{
    Clear();
}

void QVXReportPage::Clear()
{
    m_key.Clear();
    m_pageIndex = 0;
    m_config.Clear();
    QVXDomainObject::Clear();
}
