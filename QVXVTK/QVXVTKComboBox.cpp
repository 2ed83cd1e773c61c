/*
 * Adds removal by item data to a combo box; a selected item is deselected first, so the selection
 * does not pass to a neighbour.
 */
#include "QVXVTKComboBox.h"

QVXVTKComboBox::QVXVTKComboBox(QWidget* parent) : QVXResComboBox(parent) {}

QVXVTKComboBox::~QVXVTKComboBox() = default;

bool QVXVTKComboBox::DeleteItemByData(int datum)
{
    int index = findData(datum);
    if (index < 0)
        return false;
    if (index == currentIndex())
        setCurrentIndex(-1);
    removeItem(index);
    return true;
}
