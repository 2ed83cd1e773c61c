/*
 * Supplies the ids for a General page whose controls, bindings and real-time locking come from the
 * base class.
 */
#pragma once

#include "QVXTitlesPpgGeneral.h"

// The single-breath nitrogen control's titles.
class QVXSBN2PpgGeneral : public QVXTitlesPpgGeneral
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 27;
    enum : int
    {
        DrawModeEdit = 314,
    };
    explicit QVXSBN2PpgGeneral(QWidget* parent = nullptr);
};
