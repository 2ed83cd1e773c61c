/*
 * Builds a page with three aspect ratio editors, a sample subgraph count and three check boxes.
 * Each ratio editor is a helper object that joins a spin box, a picture and a hidden edit, and it
 * is the hidden edit that is bound to the property. The constructor creates the controls, then the
 * helpers, then the bindings; InitPage starts the helpers and locks the inputs while drawing.
 */
#include "QVXFVCPpgMontage.h"

#include "QVXMontageRatioGroup.h"
#include "QVXWrappingSpinBox.h"

#include <QLabel>
#include <QLineEdit>

namespace
{
using Kind = QVXPageControlKind;

// Gathers the ids of one ratio editor. They repeat numbers from the Controls table: for
// flow-volume, 230 is the edit, 231 its spinner, 232 the picture and 226 the hidden value.
struct RatioIds
{
    int spin;
    int text;
    int picture;
    int value;
};
// Flow-volume, volume-time and % TLC.
constexpr std::array<RatioIds, 3> Ratios = {
    {{231, 230, 232, 226}, {228, 227, 229, 225}, {234, 233, 235, 236}}};

const std::array<QVXPageControl, 19> Controls = {{
    {0, Kind::GroupBox, "Flow-Volume", {4, 2, 78, 62}},
    {230, Kind::SpinEdit, nullptr, {10, 12, 34, 12}, 231},
    {232, Kind::Picture, nullptr, {48, 12, 30, 30}},
    {226, Kind::HiddenEdit, nullptr, {}},
    {0, Kind::GroupBox, "Volume-Time", {86, 2, 78, 62}},
    {227, Kind::SpinEdit, nullptr, {92, 12, 34, 12}, 228},
    {229, Kind::Picture, nullptr, {130, 12, 30, 30}},
    {225, Kind::HiddenEdit, nullptr, {}},
    {0, Kind::GroupBox, "% TLC", {168, 2, 78, 62}},
    {233, Kind::SpinEdit, nullptr, {174, 12, 34, 12}, 234},
    {235, Kind::Picture, nullptr, {212, 12, 30, 30}},
    {236, Kind::HiddenEdit, nullptr, {}},
    {0, Kind::Label, "Sample Subgraphs:", {8, 74, 66, 9}},
    {272, Kind::SpinEdit, nullptr, {76, 72, 30, 12}, 273},
    {0, Kind::GroupBox, "Show in every Subgraph", {118, 66, 128, 40}},
    {214, Kind::CheckBox, "Baseline", {124, 76, 110, 9}},
    {215, Kind::CheckBox, "Max Response", {124, 85, 110, 9}},
    {216, Kind::CheckBox, "Post", {124, 94, 110, 9}},
    {314, Kind::HiddenEdit, nullptr, {}},
}};
} // namespace

QVXFVCPpgMontage::QVXFVCPpgMontage(QWidget* parent) : QVXPropertyPage("Montage", HelpContextId, parent)
{
    Build(Controls);
    ControlAs<QVXWrappingSpinBox>(272)->setRange(1, 15);
    // Ratios and m_ratios both hold three entries, and a fourth ratio would need both enlarged.
    // The lookups need the controls that Build has made.
    for (std::size_t index = 0; index < Ratios.size(); ++index)
        m_ratios[index] = new QVXMontageRatioGroup(ControlAs<QVXWrappingSpinBox>(Ratios[index].text),
                                                   ControlAs<QLabel>(Ratios[index].picture),
                                                   ControlAs<QLineEdit>(Ratios[index].value), this);
    // The hidden value ids run against the layout order: 226 belongs to flow-volume and 225 to
    // volume-time, as in the Ratios table.
    Bind({
        {QVXExchange::Text, "FlowVolumeTargetAspectRatio", {226}},
        {QVXExchange::Text, "VolumeTimeTargetAspectRatio", {225}},
        {QVXExchange::Text, "PercentTLCTargetAspectRatio", {236}},
        {QVXExchange::SpinValue, "SampleSubgraphCount", {272}},
        {QVXExchange::Check, "ShowBaselineInEverySubgraph", {214}},
        // The control has always been asked for it in this spelling.
        {QVXExchange::Check, "ShowmaxResponseInEverySubgraph", {215}},
        {QVXExchange::Check, "ShowPostInEverySubgraph", {216}},
        {QVXExchange::Text, "DrawMode", {314}},
    });
}

void QVXFVCPpgMontage::InitPage()
{
    // The constructor fills all three entries, so none is null here.
    for (QVXMontageRatioGroup* ratio : m_ratios)
        ratio->Init();
    // Any nonzero mode locks the inputs, while empty or non-numeric text converts to 0 and leaves
    // them enabled.
    const bool drawing = Text(314).toInt() != 0;
    EnableControls({231, 228, 234, 273, 214, 215, 216}, !drawing);
}
