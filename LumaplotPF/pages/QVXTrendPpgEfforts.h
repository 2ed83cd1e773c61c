#pragma once

#include "QVXPropertyPage.h"

// Which effort kinds the trend plots, and the three gas-exchange summary
// points that stand beside them.
class QVXTrendPpgEfforts : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 14;
    enum : int
    {
        PostCheck = 216,
        PreCheck = 298,
        ChlgCheck = 299,
        NotAvailableLabel = 308,
        NotAvailableEdit = 307,
        FirstGXList = 326,
        ThirdGXList = 327,
        SecondGXList = 328,
        FirstGXEdit = 329,
        SecondGXEdit = 330,
        ThirdGXEdit = 331,
    };
    explicit QVXTrendPpgEfforts(QWidget* parent = nullptr);

protected:
    void InitPage() override;
    void BeforeApply() override;
};
