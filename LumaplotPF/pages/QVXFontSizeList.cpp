/*
 * Offers four fixed sizes and mirrors them with an edit's text in both directions.
 */
#include "QVXFontSizeList.h"

#include <QComboBox>
#include <QLineEdit>

void QVXFontSizeList::Fill(QComboBox& list)
{
    list.clear();
    list.addItems({QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")});
}

void QVXFontSizeList::Show(QComboBox& list, const QLineEdit& fontSize)
{
    list.setCurrentIndex(list.findText(fontSize.text()));
}

void QVXFontSizeList::Follow(QComboBox& list, QLineEdit& fontSize)
{
    // textActivated fires for a user's choice only, so the selection made by Show never writes
    // into the edit.
    QObject::connect(&list, &QComboBox::textActivated, &fontSize, &QLineEdit::setText);
}
