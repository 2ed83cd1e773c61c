#pragma once

#include "QVXVTKKeyboardPnl.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

class QWidget;

// Ties a screen's on-screen keyboard to its fields: the keys go to the field
// that has the focus, and whenever a page of fields shows or hides the keys
// are retargeted to a field the operator can see, or go nowhere.
class QVXKeyboardAttach : public QObject
{
    Q_OBJECT

public:
    explicit QVXKeyboardAttach(QObject* parent = nullptr);

    void SetKeyboard(QVXVTKKeyboardPnl* keyboard);
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }

    // A field the keys type into, with its keyboard input type; a field
    // added again takes the new type.
    void AddField(QWidget* field, int inputType);
    // The keyboard waits hidden until one of its fields is pressed; while it
    // shows, `below` (what it covers, such as a grid) ends above it, and a
    // press on `below` hides it again.
    void ShowOnDemand(QWidget* below);
    // A page (or dialog) of fields: when it shows, the keys go to its focused
    // field; a page that does not hold the focus gives it to its first field.
    // When it hides, the keys go to the focused field that is still shown.
    void AddPage(QWidget* page);

    // The keys to the field (it takes the focus); null sends them nowhere.
    void Retarget(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field
    {
        QPointer<QWidget> widget;
        int inputType;
    };
    const Field* FindField(const QWidget* widget) const;
    QWidget* FirstFieldOf(const QWidget* page) const;
    void OnPageShown(QWidget* page);
    void OnPageHidden(QWidget* page);
    void ShowKeyboard(bool shown);

    QPointer<QVXVTKKeyboardPnl> m_keyboard;
    std::vector<Field> m_fields;
    QPointer<QWidget> m_below;
    QRect m_belowWhole;
};
