#pragma once

#include "QVXGraphRenderer.h"

#include <QWidget>

// The widget of a graph control: it owns nothing but mouse handling, the
// context menu and live mode; all drawing goes through the renderer.
class QVXGraphControl : public QWidget
{
    Q_OBJECT
public:
    explicit QVXGraphControl(QWidget* parent = nullptr);
    ~QVXGraphControl() override;

    virtual QVXGraphRenderer& Renderer() = 0;

    // Draws the graph on any painter, as a report, the clipboard or a test does.
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);

protected:
    void paintEvent(QPaintEvent* event) override;
};
