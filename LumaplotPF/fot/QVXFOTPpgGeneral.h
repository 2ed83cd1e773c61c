#pragma once

#include "QVXPropertyPage.h"

// The coherence graph's display options; in real-time draw mode the title
// lines are locked.
class QVXFOTPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 5;
    enum : int
    {
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 312,
    };
    explicit QVXFOTPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
