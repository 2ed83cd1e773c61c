/*
 * Ties a spin over ratio indexes, a picture and an edit together. Init reads the edit into the
 * spin and the picture; after that each spin change redraws the picture and writes the ratio back
 * into the edit. Init must run before the first spin change, because it records the side from
 * which picture sizes are worked out.
 */
#include "QVXMontageRatioGroup.h"

#include "QVXGeometryManager.h"
#include "QVXWrappingSpinBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace
{
// The first ratio stands for a value that is none of them.
int IndexOfRatio(float value)
{
    return std::max(0, QVXGeometryManager::TargetRatioIndex(value));
}

// A small flow-volume loop on axes, the montage pages' ratio picture.
QPixmap RatioPicture(const QSize& size)
{
    // At least 4 by 4 pixels, so that there is a pixmap to paint on even for an empty size.
    QPixmap picture(size.expandedTo(QSize(4, 4)));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot(picture.width() * 0.15, picture.height() * 0.1, picture.width() * 0.75,
                      picture.height() * 0.75);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    QPainterPath loop;
    const QPointF start(plot.left(), plot.center().y() + plot.height() * 0.25);
    loop.moveTo(start);
    // The first curve bends towards the top and ends at the right edge at the height of the start;
    // the second bends towards the bottom and closes the loop.
    loop.cubicTo(QPointF(plot.left() + plot.width() * 0.05, plot.top()),
                 QPointF(plot.left() + plot.width() * 0.2, plot.top()), QPointF(plot.right(), start.y()));
    loop.cubicTo(QPointF(plot.right() - plot.width() * 0.3, plot.bottom()),
                 QPointF(plot.left() + plot.width() * 0.3, plot.bottom()), start);
    painter.setPen(QPen(QColor(0, 0, 200), 1.5));
    painter.drawPath(loop);
    return picture;
}
} // namespace

QVXMontageRatioGroup::QVXMontageRatioGroup(QVXWrappingSpinBox* spin, QLabel* picture, QLineEdit* value,
                                           QObject* parent)
    : QObject(parent), m_spin(spin), m_picture(picture), m_value(value)
{
    m_spin->setRange(0, QVXGeometryManager::TargetRatioCount - 1);
    m_spin->setSingleStep(1);
    m_spin->SetTextOfValue([](int index) { return QVXGeometryManager::TargetRatioText(index); });
    m_picture->setScaledContents(true);
    connect(m_spin, &QSpinBox::valueChanged, this,
            [this](int index)
            {
                ShowRatio(index);
                // "%f" writes six decimals, so 0.75 becomes "0.750000".
                m_value->setText(QString::asprintf("%f", QVXGeometryManager::TargetRatio(index)));
            });
}

void QVXMontageRatioGroup::Init()
{
    // Measured once only: ShowRatio resizes the picture, so its width on a later call may already
    // be a shaped one.
    if (m_side == 0)
        m_side = m_picture->width();
    const int index = IndexOfRatio(m_value->text().trimmed().toFloat());
    // Without the blocker, setting the index would rewrite the edit's text while it is only being
    // read. ShowRatio is therefore called directly below.
    const QSignalBlocker quiet(m_spin);
    m_spin->setValue(index);
    ShowRatio(index);
}

// One side is kept and the other scaled: with a side of 60, ratio 0.5 gives 31 by 60 and ratio 2
// gives 60 by 34. The parts are cut to whole pixels.
QSize QVXMontageRatioGroup::PictureSize(int side, float ratio)
{
    if (ratio < 1.0f)
        return QSize(static_cast<int>(side * ratio + 1.0), side);
    if (ratio > 1.0f)
        return QSize(side, static_cast<int>(side / ratio + 4.0));
    return QSize(side, side);
}

void QVXMontageRatioGroup::ShowRatio(int index)
{
    const QSize size = PictureSize(m_side, QVXGeometryManager::TargetRatio(index));
    m_picture->resize(size);
    m_picture->setPixmap(RatioPicture(size));
}
