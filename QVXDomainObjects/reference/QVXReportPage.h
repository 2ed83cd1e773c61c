#pragma once

#include "QVXConfig.h"
#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

// One page of a report definition: its place in the report and the layout
// configuration it prints. A page is always valid.
class QVXReportPage : public QVXDomainObject
{
public:
    QVXReportPage();
    // Both copy the record flags and every member, the configuration too.
    QVXReportPage(const QVXReportPage& other) = default;
    QVXReportPage& operator=(const QVXReportPage& other) = default;
    ~QVXReportPage() override = default;

    // No key, index 0, configuration cleared.
    void Clear() override;

    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    int32_t GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int32_t pageIndex) { m_pageIndex = pageIndex; }
    // Its key names the layout; the rest is loaded with it.
    QVXConfig& GetConfig() { return m_config; }
    const QVXConfig& GetConfig() const { return m_config; }
    void SetConfig(const QVXConfig& config) { m_config = config; }

private:
    QVXStoreKey m_key;
    int32_t m_pageIndex = 0;
    QVXConfig m_config;
};
