#include "QVXResComboBox.h"

#include "QVXStringTable.h"

namespace
{
constexpr int noSelection = -1;
} // namespace

QVXResComboBox::QVXResComboBox(QWidget* parent) : QComboBox(parent) {}

QVXResComboBox::~QVXResComboBox() = default;

int QVXResComboBox::AddItemAndData(const std::string& text, int datum)
{
    // A full list takes no more items and says nothing about it.
    if (count() >= maxCount())
        return AddFailed;

    QString newText = QString::fromStdString(text);
    int index = count();
    if (insertPolicy() == QComboBox::InsertAlphabetically)
    {
        // After any equal texts, so items of equal text keep the order they came in.
        index = 0;
        while (index < count() && newText.compare(itemText(index), Qt::CaseInsensitive) >= 0)
            ++index;
    }
    insertItem(index, newText, QVariant(datum));
    return index;
}

int QVXResComboBox::AddItemAndData(int stringId, int datum)
{
    std::string text;
    if (!QVXStringTable::Load(stringId, text))
        return AddFailed;
    return AddItemAndData(text, datum);
}

bool QVXResComboBox::GetSelItemData(int& datum) const
{
    int selected = currentIndex();
    if (selected < 0)
        return false;
    datum = itemData(selected).toInt();
    return true;
}

int QVXResComboBox::SelectItemByData(int datum)
{
    // An item added without a datum counts as datum 0.
    for (int index = 0; index < count(); ++index)
    {
        if (itemData(index).toInt() == datum)
        {
            setCurrentIndex(index);
            return index;
        }
    }
    setCurrentIndex(noSelection);
    return noSelection;
}

int QVXResComboBox::SelectItemByName(const std::string& text)
{
    QString wanted = QString::fromStdString(text);
    for (int index = 0; index < count(); ++index)
    {
        if (itemText(index) == wanted)
        {
            setCurrentIndex(index);
            return index;
        }
    }
    setCurrentIndex(noSelection);
    return noSelection;
}
