/*
 * Declares a page that holds the graph type in three radio buttons and the font size in a list
 * backed by a hidden edit.
 */
#pragma once

#include "QVXPropertyPage.h"

// The trend graph's type and font size.
class QVXTrendPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    enum : int
    {
        AllVisitsRadio = 350,
        MinMaxRadio = 361,
        MostRecentRadio = 351,
        FontSizeList = 357,
        FontSizeEdit = 358,
    };
    explicit QVXTrendPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
