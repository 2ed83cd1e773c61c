#pragma once

#include "QVXPropertyPage.h"

// A General page of title options only: the title lines and the axis
// titles, with the draw mode hidden beside them; in real-time draw mode the
// title lines are locked, since the live graph has none.
class QVXTitlesPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    enum : int
    {
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
    };

protected:
    // The options box in dialog units, its check boxes as wide as it lets them.
    QVXTitlesPpgGeneral(int helpContextId, int drawModeEdit, int boxWidth, int boxHeight, QWidget* parent);
    void InitPage() override;

private:
    int m_drawModeEdit;
};
