/*
 * Maps real values to the whole-number positions of a Qt slider and shows the value in a label
 * beside the thumb. SetupSlider fixes the scale and the end positions, ValToSliderPos converts
 * with them, and DisplayVal moves the thumb and then updates the label's text, colour and height
 * on the screen. SetupSlider has to come before DisplayVal, since the range is 0 to 0 until then.
 * Without a label only the thumb moves.
 */
#include "QVXVTKSlider.h"

#include "QVXGlobalHelpers.h"

#include <QLabel>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

namespace
{
// Bold and 6 points, as the value display has always been.
const double BUDDY_POINT_SIZE = 6.0;

QString LabelStyle(QVXColorRef colour, QVXColorRef background)
{
    return QStringLiteral("QLabel { color: %1; background: %2; }")
        .arg(QVXToQColor(colour).name(), QVXToQColor(background).name());
}
} // namespace

QVXVTKSlider::QVXVTKSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    setRange(0, 0);
}

QVXVTKSlider::~QVXVTKSlider() = default;

void QVXVTKSlider::SetupRichBuddy(QLabel* buddy, QVXColorRef background, QVXColorRef inRangeColour,
                                  QVXColorRef outOfRangeColour)
{
    // This is a plain pointer: the label must outlive its use here or be taken off with a null
    // call.
    m_buddy = buddy;
    m_inRangeColour = inRangeColour;
    m_outOfRangeColour = outOfRangeColour;
    if (m_buddy == nullptr)
        return;
    QFont font = m_buddy->font();
    font.setBold(true);
    font.setPointSizeF(BUDDY_POINT_SIZE);
    m_buddy->setFont(font);
    // The background is kept on the label itself, because DisplayVal needs it to rebuild the style
    // sheet when the text colour changes.
    m_buddy->setProperty("qvxBackground", uint(background));
    m_buddy->setStyleSheet(LabelStyle(m_buddyColour, background));
}

void QVXVTKSlider::SetupSlider(double min, double max, int decimals, int ticks)
{
    // Qt draws a vertical slider's minimum at the bottom; the positions count
    // from the top, so the appearance is inverted to match them.
    m_inverted = orientation() == Qt::Vertical;
    setInvertedAppearance(m_inverted);
    m_decimals = decimals;
    m_scale = std::pow(10.0, decimals);
    // A range of 0 to 5 with two decimals has the scale 100 and the positions 0 to 500. Scale,
    // limits and m_inverted must be set before the ticks below, which are converted with them.
    m_minPosition = int(std::trunc(min * m_scale));
    m_maxPosition = int(std::trunc(max * m_scale));
    setRange(m_minPosition, m_maxPosition);
    m_ticks.clear();
    for (int index = 0; index < ticks; ++index)
        m_ticks.push_back(ValToSliderPos(min + index * (max - min) / ticks, nullptr));
    setTickPosition(ticks > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    // At least 1, since Qt takes an interval of 0 as leave to choose its own.
    setTickInterval(ticks > 0 ? std::max(1, (m_maxPosition - m_minPosition) / ticks) : 0);
}

int QVXVTKSlider::ValToSliderPos(double value, bool* inRange) const
{
    int position = int(std::trunc(value * m_scale + 0.5));
    // Mirrors the position within the range: with 0 to 500, 120 becomes 380. A position outside
    // stays outside, so the range test below holds for both directions.
    if (m_inverted)
        position = m_maxPosition + m_minPosition - position;
    if (inRange != nullptr)
        *inRange = m_minPosition <= position && position <= m_maxPosition;
    return position;
}

void QVXVTKSlider::DisplayVal(double value)
{
    bool inRange = false;
    // Qt holds the thumb at the end of the range for a value outside it, while the label still
    // shows the real value in the out-of-range colour.
    setValue(ValToSliderPos(value, &inRange));
    if (m_buddy == nullptr)
        return;
    m_buddy->setText(QString::fromStdString(FormatLocaleDecimal(std::max(0, m_decimals), value, false)));
    QVXColorRef colour = inRange ? m_inRangeColour : m_outOfRangeColour;
    if (colour != m_buddyColour)
    {
        m_buddyColour = colour;
        m_buddy->setStyleSheet(LabelStyle(colour, m_buddy->property("qvxBackground").toUInt()));
    }

    // Keep the value beside the thumb.
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect thumb = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (parentWidget() == nullptr || m_buddy->parentWidget() == nullptr)
        return;
    // Slider and label may have different parents in the same window, so the thumb's place is
    // taken to window coordinates and then to those of the label's parent. Only the height
    // changes: a thumb at 100, 20 high, puts a label 12 high at 100 + 10 - 6 = 104.
    QPoint thumbTop = mapTo(parentWidget(), thumb.topLeft());
    QPoint inParent = parentWidget()->mapTo(m_buddy->parentWidget()->window(), thumbTop);
    QPoint buddyParentOrigin =
        m_buddy->parentWidget()->mapTo(m_buddy->parentWidget()->window(), QPoint(0, 0));
    int top = inParent.y() - buddyParentOrigin.y() + thumb.height() / 2 - m_buddy->height() / 2;
    m_buddy->move(m_buddy->x(), top);
}
