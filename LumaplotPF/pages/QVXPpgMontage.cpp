/*
 * Edits the number of sample subgraphs and the target aspect ratio. The ratio group works on spin
 * box 286, picture 284 and hidden edit 288, and it is the text of 288 that the binding loads and
 * saves. The draw mode arrives in hidden edit 314 and decides whether the spin boxes can be used.
 */
#include "QVXPpgMontage.h"

#include "QVXMontageRatioGroup.h"
#include "QVXWrappingSpinBox.h"

#include <QLabel>
#include <QLineEdit>

#include <array>

namespace
{
using Kind = QVXPageControlKind;

const std::array<QVXPageControl, 9> Controls = {{
    {0, Kind::GroupBox, "Montage", {7, 4, 236, 100}},
    {0, Kind::Label, "Sample Subgraphs:", {16, 22, 70, 9}},
    {272, Kind::SpinEdit, nullptr, {92, 20, 36, 12}, 273},
    {0, Kind::Label, "Target Aspect Ratio:", {16, 42, 72, 9}},
    {286, Kind::SpinEdit, nullptr, {92, 40, 36, 12}, 287},
    {0, Kind::Label, "(width : height)", {92, 54, 60, 9}},
    {284, Kind::Picture, nullptr, {168, 20, 50, 50}},
    {288, Kind::HiddenEdit, nullptr, {}},
    {314, Kind::HiddenEdit, nullptr, {}},
}};
} // namespace

QVXPpgMontage::QVXPpgMontage(QWidget* parent) : QVXPropertyPage("Montage", HelpContextId, parent)
{
    Build(Controls);
    auto* count = ControlAs<QVXWrappingSpinBox>(272);
    count->setRange(1, 16);
    m_ratio = new QVXMontageRatioGroup(ControlAs<QVXWrappingSpinBox>(286), ControlAs<QLabel>(284),
                                       ControlAs<QLineEdit>(288), this);
    Bind({
        {QVXExchange::SpinValue, "SampleSubgraphCount", {272}},
        {QVXExchange::Text, "TargetAspectRatio", {288}},
        {QVXExchange::Text, "DrawMode", {314}},
    });
}

void QVXPpgMontage::InitPage()
{
    m_ratio->Init();
    const bool drawing = Text(314).toInt() != 0;
    // 273 and 287 are the buddy ids of spin boxes 272 and 286 and lead to the same widgets. A draw
    // mode of 1 disables both, 0 enables them.
    EnableControls({273, 287}, !drawing);
}
