#include "QVXMontageRatioGroup.h"

#include "QVXWrappingSpinBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace
{
struct Ratio
{
    float value;
    const char* text;
};

constexpr std::array<Ratio, QVXTargetAspectRatios::Count> Ratios = {{
    {0.2f, "1 : 5"},  {0.25f, "1 : 4"}, {0.33f, "1 : 3"}, {0.4f, "2 : 5"},  {0.5f, "1 : 2"},
    {0.6f, "3 : 5"},  {0.67f, "2 : 3"}, {0.75f, "3 : 4"}, {0.8f, "4 : 5"},  {1.0f, "1 : 1"},
    {1.25f, "5 : 4"}, {1.33f, "4 : 3"}, {1.5f, "3 : 2"},  {1.67f, "5 : 3"}, {2.0f, "2 : 1"},
    {2.5f, "5 : 2"},  {3.0f, "3 : 1"},  {4.0f, "4 : 1"},  {5.0f, "5 : 1"},
}};

// A small flow-volume loop on axes, the montage pages' ratio picture.
QPixmap RatioPicture(const QSize& size)
{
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
    loop.cubicTo(QPointF(plot.left() + plot.width() * 0.05, plot.top()),
                 QPointF(plot.left() + plot.width() * 0.2, plot.top()), QPointF(plot.right(), start.y()));
    loop.cubicTo(QPointF(plot.right() - plot.width() * 0.3, plot.bottom()),
                 QPointF(plot.left() + plot.width() * 0.3, plot.bottom()), start);
    painter.setPen(QPen(QColor(0, 0, 200), 1.5));
    painter.drawPath(loop);
    return picture;
}
} // namespace

float QVXTargetAspectRatios::Value(int index)
{
    return index >= 0 && index < Count ? Ratios[index].value : 1.0f;
}

QString QVXTargetAspectRatios::Text(int index)
{
    return index >= 0 && index < Count ? QString::fromLatin1(Ratios[index].text) : QString();
}

int QVXTargetAspectRatios::IndexOf(float value)
{
    for (int index = 0; index < Count; ++index)
    {
        if (Ratios[index].value == value)
            return index;
    }
    return 0;
}

QVXMontageRatioGroup::QVXMontageRatioGroup(QVXWrappingSpinBox* spin, QLabel* picture, QLineEdit* value,
                                           QObject* parent)
    : QObject(parent), m_spin(spin), m_picture(picture), m_value(value)
{
    m_spin->setRange(0, QVXTargetAspectRatios::Count - 1);
    m_spin->setSingleStep(1);
    m_spin->SetTextOfValue([](int index) { return QVXTargetAspectRatios::Text(index); });
    m_picture->setScaledContents(true);
    connect(m_spin, &QSpinBox::valueChanged, this,
            [this](int index)
            {
                ShowRatio(index);
                m_value->setText(QString::asprintf("%f", QVXTargetAspectRatios::Value(index)));
            });
}

void QVXMontageRatioGroup::Init()
{
    if (m_side == 0)
        m_side = m_picture->width();
    const int index = QVXTargetAspectRatios::IndexOf(m_value->text().trimmed().toFloat());
    const QSignalBlocker quiet(m_spin);
    m_spin->setValue(index);
    ShowRatio(index);
}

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
    const QSize size = PictureSize(m_side, QVXTargetAspectRatios::Value(index));
    m_picture->resize(size);
    m_picture->setPixmap(RatioPicture(size));
}
