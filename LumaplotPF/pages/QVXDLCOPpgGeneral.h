/*
 * Declares a page whose control ids link the widgets built in the constructor to their property
 * bindings, with an InitPage override that applies the draw mode.
 */
#pragma once

#include "QVXPropertyPage.h"

// The DLCO control's graph type and titles.
class QVXDLCOPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 21;
    enum : int
    {
        VolumeTimeRadio = 271,
        VoltageTimeRadio = 284,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 312,
    };
    explicit QVXDLCOPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
