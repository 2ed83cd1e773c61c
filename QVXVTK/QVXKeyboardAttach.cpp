/*
 * Watches fields, pages and an optional covered widget through one event filter, and points the
 * keyboard at the field that should get the keys. A watched widget found in the field list is
 * followed by its focus and presses; one that is not in the list is treated as a page, by its show
 * and hide. The filter acts only once a keyboard is set. SetKeyboard must come before ShowOnDemand
 * for the keyboard to start hidden.
 */
#include "QVXKeyboardAttach.h"

#include "QVXVTKKeyboardPnl.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <algorithm>

QVXKeyboardAttach::QVXKeyboardAttach(QObject* parent) : QObject(parent) {}

void QVXKeyboardAttach::SetKeyboard(QVXVTKKeyboardPnl* keyboard)
{
    m_keyboard = keyboard;
}

void QVXKeyboardAttach::AddField(QWidget* field, int inputType)
{
    if (field == nullptr)
        return;
    for (Field& known : m_fields)
        if (known.widget == field)
        {
            known.inputType = inputType;
            // The field already has the focus, so no FocusIn will come to bring the new type to
            // the keyboard.
            if (m_keyboard != nullptr && field->hasFocus())
                m_keyboard->SetInputFocus(field, inputType);
            return;
        }
    m_fields.push_back({field, inputType});
    field->installEventFilter(this);
}

void QVXKeyboardAttach::ShowOnDemand(QWidget* below)
{
    m_below = below;
    if (below != nullptr)
        below->installEventFilter(this);
    // A grid takes its presses in its viewport.
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(below))
        scrolled->viewport()->installEventFilter(this);
    if (m_keyboard != nullptr)
        m_keyboard->hide();
}

void QVXKeyboardAttach::ShowKeyboard(bool shown)
{
    // Leaves when the state already matches. This also protects the saved geometry: a second press
    // while the keyboard shows would otherwise store the cut rectangle as the whole one.
    if (m_keyboard == nullptr || !m_keyboard->isHidden() == shown)
        return;
    if (shown && m_below != nullptr)
    {
        m_belowWhole = m_below->geometry();
        QRect cut = m_belowWhole;
        // With the keyboard's top at 400 the bottom becomes 399; a widget that ends higher is left
        // alone. Both geometries are relative to a parent, so the comparison needs the two widgets
        // to share one.
        cut.setBottom(std::min(cut.bottom(), m_keyboard->geometry().top() - 1));
        m_below->setGeometry(cut);
    }
    else if (m_below != nullptr && m_belowWhole.isValid())
        m_below->setGeometry(m_belowWhole);
    m_keyboard->setVisible(shown);
    if (shown)
        m_keyboard->raise();
}

void QVXKeyboardAttach::AddPage(QWidget* page)
{
    if (page != nullptr)
        page->installEventFilter(this);
}

const QVXKeyboardAttach::Field* QVXKeyboardAttach::FindField(const QWidget* widget) const
{
    for (const Field& field : m_fields)
        if (field.widget == widget)
            return &field;
    return nullptr;
}

QWidget* QVXKeyboardAttach::FirstFieldOf(const QWidget* page) const
{
    // First means the order of the AddField calls, not the place on the page. Visibility is asked
    // relative to the page, so a hidden parent of the page does not rule a field out.
    for (const Field& field : m_fields)
        if (field.widget != nullptr && page->isAncestorOf(field.widget) && field.widget->isEnabled() &&
            field.widget->isVisibleTo(page))
            return field.widget;
    return nullptr;
}

void QVXKeyboardAttach::Retarget(QWidget* field)
{
    if (m_keyboard == nullptr)
        return;
    const Field* known = FindField(field);
    if (known == nullptr)
    {
        m_keyboard->SetInputFocus(nullptr, QVXVTKKeyboardPnl::Text);
        return;
    }
    field->setFocus();
    // Set here as well as in the filter, because setFocus sends no FocusIn when the field already
    // has the focus.
    m_keyboard->SetInputFocus(field, known->inputType);
}

void QVXKeyboardAttach::OnPageShown(QWidget* page)
{
    // The window's own focus widget is known even while the window is not the active one.
    QWidget* focused = page->window()->focusWidget();
    if (focused != nullptr && (focused == page || page->isAncestorOf(focused)))
    {
        // The page chose its own focus (a field, or a button such as ">>").
        if (FindField(focused) != nullptr)
            Retarget(focused);
        return;
    }
    Retarget(FirstFieldOf(page));
}

void QVXKeyboardAttach::OnPageHidden(QWidget* page)
{
    // The keyboard itself drops a target that hides; what is left to do is
    // to follow the focus if it stayed on a field still shown.
    QWidget* focused = page->window()->focusWidget();
    if (focused != nullptr && focused->isVisible() && FindField(focused) != nullptr)
        Retarget(focused);
}

bool QVXKeyboardAttach::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || m_keyboard == nullptr)
        return QObject::eventFilter(watched, event);
    const Field* field = FindField(widget);
    // Presses matter only in on-demand mode, which a covered widget marks. The parent check below
    // catches presses that land in a grid's viewport.
    if (m_below != nullptr && event->type() == QEvent::MouseButtonPress)
    {
        if (widget == m_below || widget->parentWidget() == m_below)
            ShowKeyboard(false);
        else if (field != nullptr && widget->isEnabled())
        {
            ShowKeyboard(true);
            m_keyboard->SetInputFocus(widget, field->inputType);
        }
    }
    switch (event->type())
    {
    case QEvent::FocusIn:
        if (field != nullptr)
            m_keyboard->SetInputFocus(widget, field->inputType);
        break;
    case QEvent::Show:
        if (field == nullptr)
            OnPageShown(widget);
        break;
    case QEvent::Hide:
        if (field == nullptr)
            OnPageHidden(widget);
        break;
    default:
        break;
    }
    // The filter only watches: the event still goes on to the widget.
    return QObject::eventFilter(watched, event);
}
