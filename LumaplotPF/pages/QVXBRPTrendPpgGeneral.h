#pragma once

#include "QVXPropertyPage.h"

// What the dose-response trend shows: symbols, stage markers, title, lines,
// legend, and its font size.
class QVXBRPTrendPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 17;
    enum : int
    {
        ShowLegendCheck = 217,
        ShowPointSymbolsCheck = 253,
        ShowStageMarkersCheck = 254,
        ConnectThePointsCheck = 256,
        ShowTitleCheck = 290,
        FontSizeEdit = 359,
        FontSizeList = 360,
    };
    explicit QVXBRPTrendPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
