#pragma once

#include "QVXPropertyPage.h"

// The lung-volumes control's title and 3-D bars.
class QVXLungVolumesPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 131209;
    enum : int
    {
        ShowTitleCheck = 290,
        Show3DCheck = 221,
    };
    explicit QVXLungVolumesPpgGeneral(QWidget* parent = nullptr);
};
