/*
 * Lets the user turn a 3-D graph about three axes, one slider each, and writes the angle to the
 * page's targets the moment a slider moves. The same properties are bound to the edits: InitPage
 * derives each slider position from its edit's text, and a later move updates target and edit
 * together. The sliders respond only once the Enabled box is ticked, and the destructor unticks
 * it.
 */
#include "QVX3dFVCPpgRotation.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <array>

namespace
{
using Kind = QVXPageControlKind;

const std::array<QVXPageControl, 15> Controls = {{
    {371, Kind::CheckBox, "Enabled", {10, 6, 60, 10}},
    {0, Kind::Label, "X:", {10, 26, 10, 9}},
    {373, Kind::Slider, nullptr, {22, 22, 170, 16}},
    {363, Kind::Edit, nullptr, {200, 24, 30, 12}},
    {0, Kind::Label, "Y:", {10, 50, 10, 9}},
    {374, Kind::Slider, nullptr, {22, 46, 170, 16}},
    {364, Kind::Edit, nullptr, {200, 48, 30, 12}},
    {0, Kind::Label, "Z:", {10, 74, 10, 9}},
    {375, Kind::Slider, nullptr, {22, 70, 170, 16}},
    {365, Kind::Edit, nullptr, {200, 72, 30, 12}},
    {376, Kind::Label, "-180", {14, 88, 24, 9}},
    {377, Kind::Label, "-90", {55, 88, 24, 9}},
    {378, Kind::Label, "0", {95, 88, 24, 9}},
    {379, Kind::Label, "90", {136, 88, 24, 9}},
    {380, Kind::Label, "180", {176, 88, 24, 9}},
}};

struct Axis
{
    int slider;
    int edit;
    const char* property;
};
constexpr std::array<Axis, 3> Axes = {
    {{373, 363, "XRotation"}, {374, 364, "YRotation"}, {375, 365, "ZRotation"}}};
} // namespace

// The cast cuts the shifted angle to whole degrees before the integer division, so positions round
// down to a 5 degree step: 47.8 gives 227 / 5 = 45, which AngleOf turns back into 45 degrees.
int QVX3dFVCPpgRotation::PositionOf(double angleDegrees)
{
    return static_cast<int>(angleDegrees + 180) / DegreesPerStep;
}

QVX3dFVCPpgRotation::QVX3dFVCPpgRotation(QWidget* parent) : QVXPropertyPage("Rotation", 0, parent)
{
    Build(Controls);
    for (const Axis& axis : Axes)
    {
        auto* slider = ControlAs<QSlider>(axis.slider);
        slider->setRange(0, SliderMaximum);
        // Nine positions are 45 degrees, so the labels, 90 degrees apart, belong to every second
        // tick.
        slider->setTickInterval(9);
        slider->setPageStep(9);
        connect(slider, &QSlider::valueChanged, this,
                [this, axis](int position)
                { OnSliderMoved(axis.slider, axis.edit, axis.property, position); });
    }
    // The angle labels stand centred under the slider's marks.
    for (int id = 376; id <= 380; ++id)
        ControlAs<QLabel>(id)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(ControlAs<QCheckBox>(EnabledCheck), &QCheckBox::clicked, this, [this] { OnEnabledClicked(); });
    // The angles are shown whole; the control keeps them as doubles.
    Bind({
        {QVXExchange::Check, "RotationEnabled", {EnabledCheck}},
        {QVXExchange::Text, "XRotation", {XEdit}},
        {QVXExchange::Text, "YRotation", {YEdit}},
        {QVXExchange::Text, "ZRotation", {ZEdit}},
    });
}

QVX3dFVCPpgRotation::~QVX3dFVCPpgRotation()
{
    // A graph left turning would go on turning with nobody watching.
    SetChecked(EnabledCheck, false);
    // Setting the box from code emits no clicked signal, so the handler is called directly to pass
    // false on to the targets, which must still exist at this point.
    OnEnabledClicked();
}

void QVX3dFVCPpgRotation::InitPage()
{
    for (const Axis& axis : Axes)
    {
        // Text that is not a number reads as 0 and puts the slider in the middle, at 180 / 5 = 36.
        const double angle = Text(axis.edit).trimmed().toDouble();
        SetText(axis.edit, QString::number(static_cast<int>(angle)));
        auto* slider = ControlAs<QSlider>(axis.slider);
        slider->setValue(PositionOf(angle));
        // Whatever the control holds, the user enables turning here.
        slider->setEnabled(false);
    }
}

void QVX3dFVCPpgRotation::OnEnabledClicked()
{
    const bool enabled = IsChecked(EnabledCheck);
    EnableControls({XSlider, YSlider, ZSlider}, enabled);
    SetOnControl("RotationEnabled", enabled);
}

void QVX3dFVCPpgRotation::OnSliderMoved(int, int editId, const char* property, int position)
{
    // Slider changes made during an exchange must not be written back, or an angle of 47 would be
    // replaced by the slider's 45.
    if (IsExchanging())
        return;
    const int angle = AngleOf(position);
    SetOnControl(property, static_cast<double>(angle));
    SetText(editId, QString::asprintf("%d", angle));
}

void QVX3dFVCPpgRotation::SetOnControl(const char* property, const QVariant& value)
{
    for (IQVXPropertyAccess* target : Targets())
        target->SetProperty(QString::fromLatin1(property), value);
}
