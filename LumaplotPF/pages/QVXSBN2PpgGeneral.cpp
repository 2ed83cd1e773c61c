/*
 * Passes the titles page its help id, draw-mode edit id and box size; the base does the rest.
 */
#include "QVXSBN2PpgGeneral.h"

QVXSBN2PpgGeneral::QVXSBN2PpgGeneral(QWidget* parent)
    : QVXTitlesPpgGeneral(HelpContextId, DrawModeEdit, 110, 44, parent)
{
}
