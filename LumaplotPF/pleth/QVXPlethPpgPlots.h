/*
 * Declares the page of plot choices, with the ids that its source file uses to create, bind and
 * enable the boxes.
 */
#pragma once

#include "QVXPropertyPage.h"

// Which loops and fitted lines the body-box graph draws.
class QVXPlethPpgPlots : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 11;
    // The ids are unique only within a page: 262 to 267 also name controls of the axis page.
    enum : int
    {
        ShowOpenEffortCheck = 262,
        ShowClosedEffortCheck = 263,
        ShowOpenLineCheck = 264,
        ShowClosedLineCheck = 265,
        ShowOpenELineCheck = 266,
        ShowOpenILineCheck = 267,
        DrawModeEdit = 312,
    };

    explicit QVXPlethPpgPlots(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
