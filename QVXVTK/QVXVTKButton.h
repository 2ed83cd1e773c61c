#pragma once

#include "QVXColorRef.h"

#include <QPushButton>

// A push button painted in its own face and text colours. A disabled button
// shows its caption embossed.
class QVXVTKButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QVXVTKButton(const QString& text = QString(), QWidget* parent = nullptr);
    ~QVXVTKButton() override;

    // Stored for the next paint; no repaint of their own.
    void SetTextColor(long colour) { m_textColour = QVXColorRef(colour); }
    void SetFaceColor(long colour) { m_faceColour = QVXColorRef(colour); }
    QVXColorRef GetTextColor() const { return m_textColour; }
    QVXColorRef GetFaceColor() const { return m_faceColour; }

    // Paints the button into the rectangle (what every paint event does).
    virtual void DrawItem(QPainter& painter, const QRect& rect, bool pushed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVXColorRef m_faceColour;
    QVXColorRef m_textColour;
};
