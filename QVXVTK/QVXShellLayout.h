#pragma once

#include <QIcon>
#include <QRect>

// The touch pages are laid out in dialog units: a page of 256 by
// 192 units (large font) fills an 800 by 600 touch screen; the small-font
// dialogs use the usual 1.5 by 1.625 pixels per unit.
enum class QVXDialogFont
{
    Large,
    Small
};

QRect QVXDialogUnitsToPixels(int left, int top, int width, int height,
                             QVXDialogFont font = QVXDialogFont::Large);

// The picture of the pages' "back" button: an arrow pointing left.
QIcon QVXBackButtonIcon();
