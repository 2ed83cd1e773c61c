#pragma once

class QComboBox;
class QLineEdit;

// The font-size drop list of a General page ("6", "8", "10", "12"): it
// shows the size held in the page's hidden FontSize edit and, when the user
// picks another, writes that back into the edit, which the page exchanges.
namespace QVXFontSizeList
{
void Fill(QComboBox& list);
// Selects the item whose text is the edit's; none when no item has it.
void Show(QComboBox& list, const QLineEdit& fontSize);
// Connects the list so that a choice of the user lands in the edit.
void Follow(QComboBox& list, QLineEdit& fontSize);
} // namespace QVXFontSizeList
