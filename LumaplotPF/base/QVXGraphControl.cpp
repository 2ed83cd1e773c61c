#include "QVXGraphControl.h"

#include <QPainter>

QVXGraphControl::QVXGraphControl(QWidget* parent) : QWidget(parent) {}

QVXGraphControl::~QVXGraphControl() = default;

void QVXGraphControl::Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    painter.save();
    Renderer().Draw(painter, bounds, target);
    painter.restore();
}

void QVXGraphControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QVXRenderTarget target;
    target.dotsPerInch = logicalDpiX();
    Draw(painter, QRectF(rect()), target);
}
