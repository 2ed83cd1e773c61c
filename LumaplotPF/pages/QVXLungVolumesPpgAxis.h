#pragma once

#include "QVXPropertyPage.h"

// The lung-volumes control's volume axis: its numbering step and grid.
class QVXLungVolumesPpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 131182;
    enum : int
    {
        VolumeLabelsEdit = 225,
        VolumeLabelsSpin = 226,
        VolumeGridCheck = 230,
    };
    explicit QVXLungVolumesPpgAxis(QWidget* parent = nullptr);
};
