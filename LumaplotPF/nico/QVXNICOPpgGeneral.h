#pragma once

#include "QVXTitlesPpgGeneral.h"

// The rebreathing graph's titles.
class QVXNICOPpgGeneral : public QVXTitlesPpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 31;
    // The rebreathing test belongs to the exercise module: so does its help.
    static constexpr const char* HelpFolder = "help/lumaplot gx/";
    enum : int
    {
        DrawModeEdit = 312,
    };
    explicit QVXNICOPpgGeneral(QWidget* parent = nullptr);
};
