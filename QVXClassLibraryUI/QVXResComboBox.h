#pragma once

#include <QComboBox>

#include <string>

// A drop-down list whose items each carry an integer datum (usually an
// enumeration code), kept as the item's Qt::UserRole data.
class QVXResComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The result of an add that put no item in the list.
    static constexpr int AddFailed = -1;

    explicit QVXResComboBox(QWidget* parent = nullptr);
    ~QVXResComboBox() override;

    // Appends the text (or inserts it in alphabetical order when the insert
    // policy says so) and gives the new item the datum. Returns the item's
    // index, or AddFailed.
    virtual int AddItemAndData(const std::string& text, int datum);
    // The same with the text of a string-table id; AddFailed for an unknown id.
    virtual int AddItemAndData(int stringId, int datum);
    // False when nothing is selected; the datum is then left as it was.
    virtual bool GetSelItemData(int& datum) const;
    // Selects the first item with the datum; -1 and no selection when none has it.
    virtual int SelectItemByData(int datum);
    // Selects the first item with exactly this text (case counts); -1 and no
    // selection when none has it.
    virtual int SelectItemByName(const std::string& text);
};
