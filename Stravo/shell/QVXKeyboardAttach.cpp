/*
 * Keeps a keyboard panel typing into the registered field that has the focus. Fields and pages
 * share one event filter, which tells them apart by a lookup in m_fields: focus coming to a field
 * hands it to the keyboard, while the show or hide of a widget that is no field counts as a
 * page's. Until SetKeyboard supplies a keyboard, events pass through without effect.
 */
#include "QVXKeyboardAttach.h"

#include "QVXVTKKeyboardPnl.h"

#include <QEvent>
#include <QWidget>

QVXKeyboardAttach::QVXKeyboardAttach(QObject* parent) : QObject(parent) {}

void QVXKeyboardAttach::SetKeyboard(QVXVTKKeyboardPnl* keyboard)
{
    m_keyboard = keyboard;
}

void QVXKeyboardAttach::AddField(QWidget* field, int inputType)
{
    if (field == nullptr)
        return;
    m_fields.push_back({field, inputType});
    field->installEventFilter(this);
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
    // Fields are tried in the order they were added. isVisibleTo leaves the page's own ancestors
    // out of the question, so only what is hidden inside the page is skipped.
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
        // Also reached with null, when a page has no usable field; the earlier target is then
        // withdrawn.
        m_keyboard->SetInputFocus(nullptr, QVXVTKKeyboardPnl::Text);
        return;
    }
    // A field that already has the focus gets no new FocusIn, so the filter alone would not inform
    // the keyboard; hence the direct call below.
    field->setFocus();
    m_keyboard->SetInputFocus(field, known->inputType);
}

void QVXKeyboardAttach::OnPageShown(QWidget* page)
{
    QWidget* focused = page->window()->focusWidget();
    if (focused != nullptr && (focused == page || page->isAncestorOf(focused)))
    {
        // The page chose its own focus (a field, or a button such as ">>").
        if (FindField(focused) != nullptr)
            Retarget(focused);
        // With the focus on a button, the keyboard's target is left alone.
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
    return QObject::eventFilter(watched, event);
}
