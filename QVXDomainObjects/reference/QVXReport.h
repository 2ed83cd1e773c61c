#pragma once

#include "QVXDomainObject.h"
#include "QVXHeader.h"
#include "QVXReportPagesCollection.h"
#include "QVXStoreKey.h"

#include <cstdint>
#include <string>

// A printed report's definition: its name, the font it prints in, its
// header and sub-header, whether a footer is drawn, and its pages. The
// headers are stored on their own; the report refers to them by key.
class QVXReport : public QVXDomainObject
{
public:
    // Validation codes; the pages add none, as a page is always valid.
    static constexpr int32_t NameMissing = 1;
    static constexpr int32_t PagesMissing = 3;

    QVXReport();
    // Both copy the record flags and every member, headers and pages too.
    QVXReport(const QVXReport& other) = default;
    QVXReport& operator=(const QVXReport& other) = default;
    ~QVXReport() override = default;

    // No name, key, headers, footer or pages; the font "Times New Roman".
    void Clear() override;
    // A name, at least one page, then the pages themselves.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether the pages changed. The headers are not
    // asked: they are stored on their own.
    bool IsModified() const override;

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Not stored: every report prints in the cleared font unless told else.
    const std::string& GetFontName() const { return m_fontName; }
    void SetFontName(const std::string& fontName) { m_fontName = fontName; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    QVXHeader& GetHeader() { return m_header; }
    const QVXHeader& GetHeader() const { return m_header; }
    void SetHeader(const QVXHeader& header) { m_header = header; }
    QVXHeader& GetSubHeader() { return m_subHeader; }
    const QVXHeader& GetSubHeader() const { return m_subHeader; }
    void SetSubHeader(const QVXHeader& subHeader) { m_subHeader = subHeader; }
    bool GetDrawFooter() const { return m_drawFooter; }
    void SetDrawFooter(bool drawFooter) { m_drawFooter = drawFooter; }
    QVXReportPagesCollection& GetPages() { return m_pages; }
    const QVXReportPagesCollection& GetPages() const { return m_pages; }

private:
    std::string m_name;
    std::string m_fontName;
    QVXStoreKey m_key;
    QVXHeader m_header;
    QVXHeader m_subHeader;
    bool m_drawFooter = false;
    QVXReportPagesCollection m_pages;
};
