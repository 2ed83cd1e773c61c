/*
 * Declares the general property page of the washout graph, with the control numbers its layout and
 * its property bindings share.
 */
#pragma once

#include "QVXPropertyPage.h"

// The washout graph's graph type and titles.
class QVXFRCPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 23;
    enum : int
    {
        N2TimeRadio = 271,
        N2VolumeRadio = 272,
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
    };
    explicit QVXFRCPpgGeneral(QWidget* parent = nullptr);
};
