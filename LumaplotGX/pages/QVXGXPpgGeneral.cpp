/*
 * Builds the page of general drawing options and binds its controls to properties. Most controls
 * are bound directly, but the background colour takes a detour: the well shows it, while a hidden
 * edit holds it as decimal text and is what the binding reads and writes. The constructor wires
 * the way from well to edit, and InitPage covers the way back when the page opens.
 */
#include "QVXGXPpgGeneral.h"

#include "QVXGXPropertyPageList.h"
#include "QVXLumaplotGXApp.h"
#include "QVXPlotColorPopupWell.h"

#include <QSpinBox>

namespace
{
using Kind = QVXPageControlKind;

enum : int
{
    ConnectPoints = 225,
    SymbolFrequencyEdit = 332,
    SymbolFrequencySpin = 333,
    BackgroundWell = 340,
    BackgroundEdit = 341,
    MaintainAspectRatio = 353,
    FontSizeEdit = 389,
    FontSizeSpin = 390,
    ShowAveragingType = 407,
    HideExcludedData = 408,
};

constexpr int SymbolFrequencyMaximum = 40;
constexpr int FontSizeMinimum = 4;
constexpr int FontSizeMaximum = 20;

// Id 0 marks the labels, which no code looks up. BackgroundEdit is a hidden one-unit field that
// exists just to carry the colour's text for the binding.
const QVXPageControl Controls[] = {
    {ConnectPoints, Kind::CheckBox, "Connect the Points:", {10, 8, 132, 10}},
    {0, Kind::Label, "Point Symbol Frequency:", {10, 24, 118, 9}},
    {SymbolFrequencyEdit, Kind::SpinEdit, nullptr, {132, 22, 28, 12}, SymbolFrequencySpin},
    {0, Kind::Label, "(0 = don't show symbols)", {164, 24, 82, 9}},
    {0, Kind::Label, "Background Color:", {10, 40, 118, 9}},
    {BackgroundWell, Kind::ColorWell, nullptr, {132, 38, 28, 12}},
    {MaintainAspectRatio, Kind::CheckBox, "Maintain 1:1 Axis Aspect Ratio:", {10, 56, 132, 10}},
    {0, Kind::Label, "Font Size:", {10, 72, 118, 9}},
    {FontSizeEdit, Kind::SpinEdit, nullptr, {132, 70, 28, 12}, FontSizeSpin},
    {ShowAveragingType, Kind::CheckBox, "Show Averaging Type", {10, 88, 100, 10}},
    {HideExcludedData, Kind::CheckBox, "Hide Excluded Data", {132, 88, 100, 10}},
    {BackgroundEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
};
} // namespace

QVXGXPpgGeneral::QVXGXPpgGeneral(QWidget* parent) : QVXPropertyPage("General", HelpContext, parent)
{
    SetHelpFolder(QString::fromLatin1(QVXGXPropertyPageList::HelpFolder));
    // The controls must exist before the lines below fetch them by id to set direction, ranges and
    // palette.
    Build(Controls);
    // These two read as "label: box", the box after the text.
    for (int id : {ConnectPoints, MaintainAspectRatio})
        Control(id)->setLayoutDirection(Qt::RightToLeft);
    // The range has to start at 0, since the label on the page promises that 0 hides the symbols.
    ControlAs<QSpinBox>(SymbolFrequencyEdit)->setRange(0, SymbolFrequencyMaximum);
    auto* fontSize = ControlAs<QSpinBox>(FontSizeEdit);
    fontSize->setRange(FontSizeMinimum, FontSizeMaximum);
    fontSize->setSingleStep(1);

    auto* well = ControlAs<QVXColorWell>(BackgroundWell);
    const QVXColorWellTable& palette = QVXLumaplotGXApp::BackgroundColorPopupWell();
    well->SetPalette(palette.colours, palette.columns);
    // The colour is written as a plain decimal number because InitPage parses it back with toLong;
    // the two formats have to stay the same.
    connect(well, &QVXColorWell::ColorChanged, this,
            [this](QVXColorRef color) { SetText(BackgroundEdit, QString::asprintf("%ld", long(color))); });

    Bind({
        {QVXExchange::Check, "ConnectPoints", {ConnectPoints}},
        {QVXExchange::SpinValue, "PointSymbolFrequency", {SymbolFrequencyEdit}},
        {QVXExchange::Text, "BackgroundColor", {BackgroundEdit}},
        {QVXExchange::Check, "MaintainAxisAspectRatio", {MaintainAspectRatio}},
        {QVXExchange::SpinValue, "FontSize", {FontSizeEdit}},
        {QVXExchange::Check, "ShowAveragingType", {ShowAveragingType}},
        {QVXExchange::Check, "OmitExcludedData", {HideExcludedData}},
    });
}

// Carries the bound colour text over to the well, which has no binding of its own. Text that is
// not a number parses as 0, so the well then gets colour value 0.
void QVXGXPpgGeneral::InitPage()
{
    ControlAs<QVXColorWell>(BackgroundWell)
        ->SetColor(static_cast<QVXColorRef>(Text(BackgroundEdit).toLong()));
}
