/*
 * Declares the page that offers the graph type and title options, with control ids that its
 * layout, property bindings and enabling rule share.
 */
#pragma once

#include "QVXPropertyPage.h"

// The occlusion-pressure graph's type and display options.
class QVXP100PpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 35;
    enum : int
    {
        MontageRadio = 323,
        OverlayRadio = 338,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 312,
    };
    explicit QVXP100PpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
