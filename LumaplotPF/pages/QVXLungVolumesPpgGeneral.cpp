/*
 * Shows two check boxes and ties each to a property; the same id constant names a box in the
 * layout and in its binding, so the two cannot drift apart.
 */
#include "QVXLungVolumesPpgGeneral.h"

#include <array>

namespace
{
using Kind = QVXPageControlKind;
} // namespace

QVXLungVolumesPpgGeneral::QVXLungVolumesPpgGeneral(QWidget* parent)
    : QVXPropertyPage("General", HelpContextId, parent)
{
    const std::array<QVXPageControl, 2> controls = {{
        {ShowTitleCheck, Kind::CheckBox, "Show Title", {10, 10, 100, 10}},
        {Show3DCheck, Kind::CheckBox, "Show 3D", {10, 24, 100, 10}},
    }};
    Build(controls);
    Bind({
        {QVXExchange::Check, "ShowTitle", {ShowTitleCheck}},
        {QVXExchange::Check, "Show3D", {Show3DCheck}},
    });
}
