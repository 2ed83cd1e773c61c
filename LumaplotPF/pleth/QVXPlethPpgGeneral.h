/*
 * Declares a property page whose control ids link three steps: creating the controls, binding them
 * to settings and enabling them in InitPage.
 */
#pragma once

#include "QVXPropertyPage.h"

// The body-box graph's titles, legend and axis aspect.
class QVXPlethPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 6;
    enum : int
    {
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowLegendCheck = 217,
        AspectRatioCheck = 218,
        DrawModeEdit = 312,
    };

    explicit QVXPlethPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
