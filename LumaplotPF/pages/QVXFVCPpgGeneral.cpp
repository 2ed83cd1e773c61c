/*
 * Builds a page where the graph type decides which of eleven option boxes are visible. Each graph
 * type has a row of marks, one per box, and ApplyGraphType walks that row to show, hide or leave
 * the boxes. It runs from InitPage for the loaded type and from the radio click handlers after
 * that. InitPage also enables or disables controls by draw mode, which is separate from their
 * visibility.
 */
#include "QVXFVCPpgGeneral.h"

#include <QRadioButton>

#include <array>

namespace
{
using Kind = QVXPageControlKind;
constexpr int GraphTypeGroup = 1;

enum : int
{
    FlowVolumeMontage = 202,
    VolumeTimeMontage = 203,
    FlowVolumeOverlay = 208,
    VolumeTimeOverlay = 209,
    IncentiveClown = 211,
    IncentiveRooster = 212,
    IncentiveBalloon = 213,
    TLCMontage = 343,
    TLCOverlay = 344,
    IncentiveCake = 346,
    ShowTitle = 290,
    ShowSubtitle = 291,
    ShowFEV1 = 205,
    ShowLegend = 217,
    ShowAxisTitles = 224,
    Rotate = 204,
    ShowTidal = 206,
    KeepFlowVolumeRatio = 207,
    KeepVolumeTimeRatio = 210,
    ConnectPredicted = 345,
    PostDotted = 374,
    DrawMode = 314,
};

// The array size is fixed at 23. Adding an entry without raising it fails to compile, while
// removing one without lowering it leaves an empty entry at the end.
const std::array<QVXPageControl, 23> Controls = {{
    {0, Kind::GroupBox, "Graph Type", {6, 2, 104, 104}},
    {FlowVolumeMontage, Kind::RadioButton, "Flow-Volume Montage", {12, 12, 96, 9}, GraphTypeGroup},
    {VolumeTimeMontage, Kind::RadioButton, "Volume-Time Montage", {12, 21, 96, 9}, GraphTypeGroup},
    {FlowVolumeOverlay, Kind::RadioButton, "Flow-Volume Overlay", {12, 30, 96, 9}, GraphTypeGroup},
    {VolumeTimeOverlay, Kind::RadioButton, "Volume-Time Overlay", {12, 39, 96, 9}, GraphTypeGroup},
    {IncentiveClown, Kind::RadioButton, "Incentive (Clown)", {12, 48, 96, 9}, GraphTypeGroup},
    {IncentiveRooster, Kind::RadioButton, "Incentive (Rooster)", {12, 57, 96, 9}, GraphTypeGroup},
    {IncentiveBalloon, Kind::RadioButton, "Incentive (Balloon)", {12, 66, 96, 9}, GraphTypeGroup},
    {TLCMontage, Kind::RadioButton, "% TLC Montage", {12, 75, 96, 9}, GraphTypeGroup},
    {TLCOverlay, Kind::RadioButton, "% TLC Overlay", {12, 84, 96, 9}, GraphTypeGroup},
    {IncentiveCake, Kind::RadioButton, "Incentive (Cake)", {12, 93, 96, 9}, GraphTypeGroup},
    {ShowTitle, Kind::CheckBox, "Show Title", {118, 4, 128, 9}},
    {ShowSubtitle, Kind::CheckBox, "Show Subtitle", {118, 13, 128, 9}},
    {ShowFEV1, Kind::CheckBox, "Show FEV1", {118, 22, 128, 9}},
    {ShowLegend, Kind::CheckBox, "Show Legend", {118, 31, 128, 9}},
    {ShowAxisTitles, Kind::CheckBox, "Show Axis Titles", {118, 40, 128, 9}},
    {Rotate, Kind::CheckBox, "Rotate", {118, 49, 128, 9}},
    {ShowTidal, Kind::CheckBox, "Show Tidal", {118, 58, 128, 9}},
    {KeepFlowVolumeRatio, Kind::CheckBox, "Maintain 1:2 Data Aspect Ratio", {118, 67, 128, 9}},
    {KeepVolumeTimeRatio, Kind::CheckBox, "Maintain 1:1 Data Aspect Ratio", {118, 76, 128, 9}},
    {ConnectPredicted, Kind::CheckBox, "Connect Predicted Points", {118, 85, 128, 9}},
    {PostDotted, Kind::CheckBox, "Post As Dotted Line", {118, 94, 128, 9}},
    {DrawMode, Kind::HiddenEdit, nullptr, {}},
}};

// The option boxes in the order of the rows below.
constexpr std::array<int, 11> OptionBoxes = {ShowTitle,           ShowSubtitle,        ShowTidal, Rotate,
                                             KeepVolumeTimeRatio, KeepFlowVolumeRatio, ShowFEV1,  ShowLegend,
                                             ShowAxisTitles,      ConnectPredicted,    PostDotted};

// Per graph type: '+' shows a box, '-' hides it, '=' leaves it.
const char* OptionRow(int graphType)
{
    // Each row needs exactly one mark per entry in OptionBoxes, in the same order, because the
    // caller reads that many characters. Reordering OptionBoxes means reordering every row.
    switch (graphType)
    {
    // Read against OptionBoxes, this row leaves Show Title alone, hides only the 1:1 ratio box in
    // column 4 and shows the other nine.
    case 0:
        return "=+++-++++++";
    case 1:
        return "=+--+-+++-+";
    case 2:
        return "=-++-++++++";
    case 3:
        return "=---+-+++-+";
    // The % TLC types set the title box explicitly and hide both ratio boxes, tidal and rotate.
    case 7:
        return "++----+-+++";
    case 8:
        return "+-----+++++";
    // Also taken for -1, which InitPage passes when no radio is checked, so every option box is
    // then hidden.
    default:
        // The incentives (4, 5, 6, 9) and any unknown type.
        return "-----------";
    }
}
} // namespace

// A radio's position in this list is its GraphType value, so the order must not change. The ids
// cannot give the value: % TLC Montage is 343 but has value 7. The vector is built on the first
// call and shared by the binding, the click handlers and InitPage.
const std::vector<int>& QVXFVCPpgGeneral::GraphTypeRadios()
{
    static const std::vector<int> radios = {
        FlowVolumeMontage, VolumeTimeMontage, FlowVolumeOverlay, VolumeTimeOverlay, IncentiveClown,
        IncentiveRooster,  IncentiveBalloon,  TLCMontage,        TLCOverlay,        IncentiveCake};
    return radios;
}

QVXFVCPpgGeneral::QVXFVCPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContextId, parent)
{
    Build(Controls);
    Bind({
        {QVXExchange::Radio, "GraphType", GraphTypeRadios()},
        {QVXExchange::Check, "ShowTitle", {ShowTitle}},
        {QVXExchange::Check, "ShowSubtitle", {ShowSubtitle}},
        {QVXExchange::Check, "ShowFEV1", {ShowFEV1}},
        {QVXExchange::Check, "ShowLegend", {ShowLegend}},
        {QVXExchange::Check, "ShowAxisTitles", {ShowAxisTitles}},
        {QVXExchange::Check, "RotateGraph", {Rotate}},
        {QVXExchange::Check, "ShowTidal", {ShowTidal}},
        {QVXExchange::Check, "MaintainFlowVolDataAspectRatio", {KeepFlowVolumeRatio}},
        {QVXExchange::Check, "MaintainVolTimeDataAspectRatio", {KeepVolumeTimeRatio}},
        {QVXExchange::Check, "ConnectPredictedPoints", {ConnectPredicted}},
        {QVXExchange::Check, "PostAsDottedLine", {PostDotted}},
        {QVXExchange::Text, "DrawMode", {DrawMode}},
    });
    const std::vector<int>& radios = GraphTypeRadios();
    // Each handler captures its own copy of graphType, so the Volume-Time Overlay radio, at index
    // 3, calls ApplyGraphType(3).
    for (int graphType = 0; graphType < static_cast<int>(radios.size()); ++graphType)
        connect(ControlAs<QRadioButton>(radios[graphType]), &QRadioButton::clicked, this,
                [this, graphType] { ApplyGraphType(graphType); });
}

void QVXFVCPpgGeneral::ApplyGraphType(int graphType)
{
    const char* row = OptionRow(graphType);
    for (std::size_t column = 0; column < OptionBoxes.size(); ++column)
    {
        // For type 3 the row is "=---+-+++-+": column 4 shows the 1:1 ratio box, column 5 hides
        // the 1:2 one, and column 0 skips the title.
        if (row[column] != '=')
            ShowControls({OptionBoxes[column]}, row[column] == '+');
    }
}

// Works out the graph type from the checked radio, since the radios hold the loaded value at this
// point. Visibility is set first and enabling second; the two do not interfere, so a box can be
// visible but locked.
void QVXFVCPpgGeneral::InitPage()
{
    const std::vector<int>& radios = GraphTypeRadios();
    int graphType = -1;
    for (int index = 0; index < static_cast<int>(radios.size()); ++index)
    {
        if (IsChecked(radios[index]))
            graphType = index;
    }
    ApplyGraphType(graphType);
    // Live drawing offers the incentives and locks what would disturb it.
    const bool reviewing = Text(DrawMode).toInt() == 0;
    // The flag is passed both ways, so these controls are enabled again if the page is set up
    // later with mode 0. The two overlay radios, Rotate and Show Axis Titles are in neither list
    // and keep their state.
    EnableControls({ShowFEV1, ShowLegend, ShowTitle, ShowSubtitle, ShowTidal, FlowVolumeMontage,
                    VolumeTimeMontage, KeepFlowVolumeRatio, KeepVolumeTimeRatio, TLCMontage, TLCOverlay,
                    ConnectPredicted},
                   reviewing);
    EnableControls({IncentiveClown, IncentiveRooster, IncentiveBalloon, IncentiveCake}, !reviewing);
    // Unlike the lists above, this box is only ever disabled here; mode 0 does not touch its
    // state.
    if (!reviewing)
        EnableControls({PostDotted}, false);
}
