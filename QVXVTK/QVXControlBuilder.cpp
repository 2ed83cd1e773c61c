/*
 * Turns a table of control entries into Qt widgets that are children of one page. For each entry
 * the caption is resolved, the widget for its kind is made, placed at its scaled rectangle and
 * filed under its id, and the observer is told last. The program's string source and the observer
 * are shared by all builders in the process. The string source must be registered before a build
 * that relies on the default argument, because the default is read at the call.
 */
#include "QVXControlBuilder.h"

#include "QVXResComboBox.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <atomic>
#include <cmath>

namespace
{
// Set once at the program's start, read by every builder.
std::atomic<QVXStringSource> programStrings{nullptr};

QVXControlBuilder::BuildObserver& Observer()
{
    // Local to the function, so it is constructed on first use and is ready whichever part of the
    // program asks first.
    static QVXControlBuilder::BuildObserver observer;
    return observer;
}

int Scaled(int pixels, double scale)
{
    // Halves round away from zero: 3 pixels at a scale of 1.5 are 4.5, which gives 5.
    return static_cast<int>(std::lround(pixels * scale));
}
} // namespace

void QVXSetProgramStrings(QVXStringSource strings)
{
    programStrings.store(strings);
}

QVXStringSource QVXProgramStrings()
{
    return programStrings.load();
}

QVXControlBuilder::QVXControlBuilder(QWidget* page, double scale, QVXDialogFont font)
    : m_page(page), m_scale(scale), m_font(font)
{
}

QRect QVXControlBuilder::Pixels(const QRect& units) const
{
    const QRect design = QVXDialogUnitsToPixels(units.x(), units.y(), units.width(), units.height(), m_font);
    // Edges are scaled, not sizes, so that neighbours stay flush.
    const int left = Scaled(design.x(), m_scale);
    const int top = Scaled(design.y(), m_scale);
    // At a scale of 1.5, neighbours one pixel wide at 1 and 2 have edges 1.5, 3 and 4.5, rounded
    // to 2, 3 and 5, so they touch. Scaled as sizes, both would be 2 wide and the first would run
    // over the second.
    return QRect(left, top, Scaled(design.x() + design.width(), m_scale) - left,
                 Scaled(design.y() + design.height(), m_scale) - top);
}

void QVXControlBuilder::SetBuildObserver(BuildObserver observer)
{
    Observer() = std::move(observer);
}

QString QVXControlBuilder::Caption(const QVXControlEntry& entry, QVXStringSource strings)
{
    // A string id other than 0 wins outright: with no source the caption is empty, and the fixed
    // caption is not used instead.
    if (entry.stringId != 0)
        return strings != nullptr ? QString::fromStdString(strings(entry.stringId)) : QString();
    return entry.caption != nullptr ? QString::fromUtf8(entry.caption) : QString();
}

void QVXControlBuilder::Build(std::span<const QVXControlEntry> table, QVXStringSource strings)
{
    for (const QVXControlEntry& entry : table)
        Build(entry, strings);
}

QWidget* QVXControlBuilder::Build(const QVXControlEntry& entry, QVXStringSource strings)
{
    const QString caption = Caption(entry, strings);
    QWidget* control = nullptr;
    switch (entry.kind)
    {
    case QVXControlKind::Label:
        control = new QLabel(caption, m_page);
        break;
    case QVXControlKind::WrappedLabel:
    {
        auto* label = new QLabel(caption, m_page);
        label->setWordWrap(true);
        control = label;
        break;
    }
    case QVXControlKind::Edit:
        control = new QLineEdit(caption, m_page);
        break;
    case QVXControlKind::TextBox:
        control = new QPlainTextEdit(caption, m_page);
        break;
    case QVXControlKind::Button:
        control = new QPushButton(caption, m_page);
        break;
    case QVXControlKind::BackButton:
    {
        // The back button is a picture; its caption is its tip.
        auto* button = new QPushButton(m_page);
        button->setToolTip(caption);
        control = button;
        break;
    }
    case QVXControlKind::ComboBox:
        // The list has no caption of its own, so the entry's is not used; the calendar is the
        // same.
        control = new QVXResComboBox(m_page);
        break;
    case QVXControlKind::GroupBox:
        control = new QGroupBox(caption, m_page);
        break;
    case QVXControlKind::RichText:
    {
        auto* text = new QTextEdit(caption, m_page);
        text->setReadOnly(true);
        control = text;
        break;
    }
    case QVXControlKind::Calendar:
        control = new QCalendarWidget(m_page);
        break;
    case QVXControlKind::PictureButton:
    {
        auto* button = new QToolButton(m_page);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        control = button;
        break;
    }
    }
    // Each kind in the enum has a case above, so the pointer is set by now. A new kind needs its
    // own case, or null is used here.
    control->setGeometry(Pixels(entry.units));
    if (entry.kind == QVXControlKind::BackButton)
    {
        auto* button = static_cast<QPushButton*>(control);
        button->setIcon(QVXBackButtonIcon());
        // Taken from the button's own size, so the geometry must be set first: a button of 80 by
        // 60 gets an icon of 60 by 45.
        button->setIconSize(button->size() * 3 / 4);
    }
    // A control with id 0 is built and placed but cannot be looked up. When an id repeats, the
    // later control takes the map entry, while the earlier widget stays on the page.
    if (entry.id != 0)
    {
        control->setProperty("controlId", entry.id);
        m_controls[entry.id] = control;
    }
    if (Observer())
        Observer()(entry, control);
    return control;
}

QWidget* QVXControlBuilder::Control(int id) const
{
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : nullptr;
}
