#pragma once

#include "QVXColorRef.h"

#include <QSlider>

#include <vector>

class QLabel;

// A slider over a real-valued range with a label beside its thumb that shows
// the value, green inside the range and red outside it.
class QVXVTKSlider : public QSlider
{
    Q_OBJECT

public:
    explicit QVXVTKSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~QVXVTKSlider() override;

    // The label shows the value; null switches the display off. Not owned.
    void SetupRichBuddy(QLabel* buddy, QVXColorRef background, QVXColorRef inRangeColour,
                        QVXColorRef outOfRangeColour);
    // Range min..max with the decimals; ticks marks from min (none at max).
    void SetupSlider(double min, double max, int decimals, int ticks);
    // Moves the thumb to the value and updates the label.
    void DisplayVal(double value);

    int GetMinPos() const { return m_minPosition; }
    int GetMaxPos() const { return m_maxPosition; }
    const std::vector<int>& TickPositions() const { return m_ticks; }
    QVXColorRef GetBuddyColour() const { return m_buddyColour; }

protected:
    int ValToSliderPos(double value, bool* inRange) const;

private:
    bool m_inverted = false;
    int m_decimals = 0;
    double m_scale = 1.0;
    int m_minPosition = 0;
    int m_maxPosition = 0;
    QLabel* m_buddy = nullptr;
    QVXColorRef m_inRangeColour = QVXRGB(0, 128, 0);
    QVXColorRef m_outOfRangeColour = QVXRGB(255, 0, 0);
    QVXColorRef m_buddyColour = 0;
    std::vector<int> m_ticks;
};
