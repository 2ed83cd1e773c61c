#pragma once

#include "QVXPropertyPage.h"

// Turns the 3-D FVC graph while the user drags the sliders: every move is
// set on the control at once. Leaving the page switches rotation off.
class QVX3dFVCPpgRotation : public QVXPropertyPage
{
    Q_OBJECT

public:
    enum : int
    {
        EnabledCheck = 371,
        XSlider = 373,
        YSlider = 374,
        ZSlider = 375,
        XEdit = 363,
        YEdit = 364,
        ZEdit = 365,
    };
    // Slider positions 0..72 are angles -180..180 in steps of 5 degrees.
    static constexpr int SliderMaximum = 72;
    static constexpr int DegreesPerStep = 5;
    static int PositionOf(double angleDegrees);
    static int AngleOf(int position) { return position * DegreesPerStep - 180; }

    explicit QVX3dFVCPpgRotation(QWidget* parent = nullptr);
    ~QVX3dFVCPpgRotation() override;

protected:
    void InitPage() override;

private:
    void OnEnabledClicked();
    void OnSliderMoved(int sliderId, int editId, const char* property, int position);
    void SetOnControl(const char* property, const QVariant& value);
};
