#pragma once

#include "QVXCollectionOf.h"
#include "QVXReportPage.h"

#include <cstdint>

// The pages of one report; the owner key is the report's key. A report has
// at most MaxPages pages: a page beyond them is quietly left out.
class QVXReportPagesCollection : public QVXCollectionOf<QVXReportPage>
{
public:
    static constexpr int32_t MaxPages = 50;

    QVXReportPagesCollection();

    // Nothing happens when the report already has MaxPages pages.
    void Append(const QVXDomainObject& item) override;
    void Insert(const QVXDomainObject& item) override;
    // Any set of pages is a valid report layout.
    bool ValidateCollection(QVXValidationError& error) const override;
};
