#pragma once

#include "QVXColorRef.h"

#include <QPushButton>

// A button that shows a colour and lets the operator choose another.
class QVXVTKColorButton : public QPushButton
{
    Q_OBJECT

public:
    // The only kind of item the button paints.
    static constexpr int ODT_BUTTON = 4;

    explicit QVXVTKColorButton(QWidget* parent = nullptr);
    ~QVXVTKColorButton() override;

    QVXColorRef GetColor() const { return m_colour; }
    // Stored without a repaint.
    void SetColor(QVXColorRef colour) { m_colour = colour; }
    // The colour dialog with the current colour; OK stores the choice and
    // repaints at once, Cancel changes nothing. True on OK.
    bool SelectColor();

    // Paints an item; a kind other than ODT_BUTTON is reported and not drawn.
    virtual void DrawItem(QPainter& painter, const QRect& rect, bool selected, int itemKind = ODT_BUTTON);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVXColorRef m_colour = 0;
};
