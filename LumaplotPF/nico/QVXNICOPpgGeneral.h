#pragma once

#include "QVXPropertyPage.h"

// The rebreathing graph's titles.
class QVXNICOPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 31;
    // The rebreathing test belongs to the exercise module: so does its help.
    static constexpr const char* HelpFolder = "help/lumaplot gx/";
    enum : int
    {
        ShowTitleCheck = 290,
        ShowSubtitleCheck = 291,
        ShowAxisTitlesCheck = 224,
        DrawModeEdit = 312,
    };
    explicit QVXNICOPpgGeneral(QWidget* parent = nullptr);

protected:
    void InitPage() override;
};
