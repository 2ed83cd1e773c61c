#pragma once

#include "QVXShellLayout.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <span>
#include <string>

// One library's string table: the text of an id, empty when the table has none.
using QVXStringSource = std::string (*)(int id);

// The running program's own string table, which a screen's ids are looked up
// in unless the screen names another library's. Each program registers its
// table at start; without one, string ids have no text.
void QVXSetProgramStrings(QVXStringSource strings);
QVXStringSource QVXProgramStrings();

// The kinds of control a screen's table can name.
enum class QVXControlKind
{
    Label,
    WrappedLabel,
    Edit,
    TextBox,
    Button,
    BackButton,
    ComboBox, // a list whose items carry data
    GroupBox,
    RichText,      // read-only formatted text
    Calendar,      // a month to pick a day from
    PictureButton, // a picture with its caption below it
};

// One control of a screen: its id, kind, caption (a string id in the table's
// own library, or a fixed caption when the id is 0) and its place in dialog
// units.
struct QVXControlEntry
{
    int id = 0;
    QVXControlKind kind = QVXControlKind::Label;
    int stringId = 0;
    const char* caption = nullptr;
    QRect units;
};

// Makes a screen's widgets from its table of controls, at the page's scale:
// the rectangles are the template's dialog units, turned to pixels and then
// scaled as the page is.
class QVXControlBuilder
{
public:
    QVXControlBuilder(QWidget* page, double scale, QVXDialogFont font = QVXDialogFont::Large);

    // Builds every control of the table, in its order (which is the tab order).
    // String ids are looked up in the table of the library the screen belongs
    // to; the program's own screens use the program's table.
    void Build(std::span<const QVXControlEntry> table, QVXStringSource strings = QVXProgramStrings());
    QWidget* Build(const QVXControlEntry& entry, QVXStringSource strings = QVXProgramStrings());

    // The control of an id; null when the table has none.
    QWidget* Control(int id) const;
    template <typename Control> Control* ControlAs(int id) const
    {
        return qobject_cast<Control*>(this->Control(id));
    }

    // The pixels of a dialog-unit rectangle on this page.
    QRect Pixels(const QRect& units) const;
    double Scale() const { return m_scale; }

    // The caption of a control: its string's text, or its fixed caption.
    static QString Caption(const QVXControlEntry& entry, QVXStringSource strings = QVXProgramStrings());

    // Is told of every control any builder makes, with its entry; tests
    // check the captions with it.
    using BuildObserver = std::function<void(const QVXControlEntry& entry, QWidget* control)>;
    static void SetBuildObserver(BuildObserver observer);

private:
    QWidget* m_page;
    double m_scale;
    QVXDialogFont m_font;
    std::map<int, QWidget*> m_controls;
};
