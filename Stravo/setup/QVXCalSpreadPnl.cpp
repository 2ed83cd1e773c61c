/*
 * Shows calibration records in one grid, either as a report page per record or as a table per
 * calibration kind, and prints the current grid. ShowCalReports and ShowDeviceLog copy the records
 * and limits, and ShowRecord or ShowKind then rebuilds the grid from these copies. The view and
 * the kind decide which stored width list belongs to the grid, so widths must be saved before
 * either changes. While the controls are being set up, m_filling keeps their signals from starting
 * a rebuild.
 */
#include "QVXCalSpreadPnl.h"

#include "QVXCalLogSettings.h"

#include "QVXClock.h"
#include "QVXDateTime.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXSite.h"
#include "QVXVKTRDefs.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXWorkstation.h"

#include <QLabel>
#include <QScrollBar>
#include <QTabBar>

#include <algorithm>
#include <cfloat>
#include <chrono>

namespace
{
constexpr int MARGIN = 5;
constexpr int GRID_GAP = 6;
// The row of the page arrows and the kind tabs, also while no tab exists.
constexpr int CONTROL_ROW_HEIGHT = 28;
// Widths in pixels a view starts with before the stored ones apply: the
// labels and dates whole, the numbers narrower.
constexpr int REPORT_LABEL_WIDTH = 300;
constexpr int REPORT_VALUE_WIDTH = 100;
constexpr int LOG_DATE_WIDTH = 160;
constexpr int LOG_VALUE_WIDTH = 80;
constexpr QVXColorRef BLACK = 0x000000;
constexpr QVXColorRef WHITE = 0xFFFFFF;
// Red sits in the lowest byte, so these colours read as blue, green, red from left to right.
constexpr QVXColorRef RED = 0x0000FF;
// No limit on that side.
constexpr double NO_LIMIT = DBL_MAX;

constexpr int PRINT_FONT_BASE = 16;
// 150 / 600 makes a quarter inch on each side.
constexpr int PRINT_MARGIN = 150; // 1/600 inch
constexpr int TITLE_FONT = 12;
constexpr int LINE_FONT = 3;
constexpr int TITLE_GAP = 50;
constexpr int LINE_GAP = 10;
constexpr int RULE_WIDTH = 5;
constexpr int GRID_TOP_GAP = 25;
constexpr short PORTRAIT = 1;
constexpr short LANDSCAPE = 2;
// The one analyzer type without a serial-number range on its print-outs.
constexpr int TYPE_WITHOUT_RANGE = 5;

const char* const TEXT_PAGE = "Page ";
const char* const TEXT_OF = " of ";
const char* const TEXT_VALUE = "Value";
const char* const TEXT_MIN = "Min";
const char* const TEXT_MAX = "Max ";
const char* const TEXT_CALIBRATION_LOG = "Calibration Log";
const char* const TEXT_WORKSTATION = "Workstation";

// The width list is named by a pointer to member, so one table serves whatever settings object the
// panel was given.
struct KindInfo
{
    const char* tab;
    std::vector<int> QVXCalLogSettings::*widths;
    const char* printSuffix;
};
// Indexed by kind, so the rows must stand in the order of the panel's kind values.
const KindInfo KINDS[QVXCalSpreadPnl::KindCount] = {
    {"Env", &QVXCalLogSettings::EnvColWidths, "Environment_CalLog"},
    {"Flow", &QVXCalLogSettings::FlowColWidths, "Pneumotach_CalLog"},
    {"MIP/MEP", &QVXCalLogSettings::MIPMEPColWidths, "Mouth_CalLog"},
    {"O2", &QVXCalLogSettings::O2ColWidths, "O2_CalLog"},
    {"CO2", &QVXCalLogSettings::CO2ColWidths, "CO2_CalLog"},
};

// Two date-times are the same calibration when status and value agree.
bool SameTime(const QVXOleDateTime& one, const QVXOleDateTime& other)
{
    // The status is compared too, so a valid time never matches one that is not valid.
    return one.GetStatus() == other.GetStatus() && one == other;
}

const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gives, for example, "_Mar_05_2024_14_07_09_", to which the kind's print suffix is added.
std::string PrintStamp(int year, int month, int day, int hour, int minute, int second)
{
    return "_" + QVXCalSpreadPnl::FormatPrintTime(QVXOleDateTime(year, month, day, hour, minute, second)) +
           "_";
}

// Empty when the date cannot be converted, which leaves a date cell blank.
std::string LocaleDateTime(const QVXOleDateTime& when)
{
    bool valid = false;
    QVXDateTime value(when, valid);
    std::string text;
    if (valid)
        value.FormatDateTime(text, false);
    return text;
}
} // namespace

// The settings are borrowed and may be null. Widths are then not remembered, and failed values are
// drawn as for mode 0. Otherwise the settings must outlive the panel, whose destructor still
// writes to them.
QVXCalSpreadPnl::QVXCalSpreadPnl(QVXCalLogSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    m_pageSpin = new QScrollBar(Qt::Horizontal, this);
    // The control ids become object names, so a control can be looked up by its number.
    m_pageSpin->setObjectName(QString::number(IDC_PAGE_SPIN));
    m_pageSpin->setFixedWidth(60);
    m_pageLabel = new QLabel(TEXT_PAGE, this);
    m_pageLabel->setObjectName(QString::number(IDC_PAGE_LABEL));
    m_pageLabel->setFixedWidth(160);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QString::number(IDC_KIND_TABS));
    // The tabs hang below the grid, so their shape points downwards.
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->Sheet().SetDisplayRowHeaders(false);
    // Both scroll bars as needed: the flow and CO2 tables are wider than the log.
    m_grid->Sheet().SetScrollBars(1);
    m_tabs->hide();
    connect(m_pageSpin, &QScrollBar::valueChanged, this, &QVXCalSpreadPnl::OnPageSpin);
    connect(m_tabs, &QTabBar::currentChanged, this, &QVXCalSpreadPnl::OnTabChange);
    LayoutControls();
}

QVXCalSpreadPnl::~QVXCalSpreadPnl()
{
    // The grid is a child widget, which Qt deletes after this body has run, so its widths can
    // still be read here.
    SaveColumnWidths();
}

void QVXCalSpreadPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void QVXCalSpreadPnl::LayoutControls()
{
    // The tabs and the page controls share the bottom row, as a view shows just one of the two.
    // With a height of 400 and a row of 28, the row starts at 400 - 5 - 28 = 367, and the grid,
    // 367 - 6 - 5 = 356 high, ends 6 pixels above it.
    const int tabHeight = std::max(CONTROL_ROW_HEIGHT, m_tabs->sizeHint().height());
    const int tabTop = height() - MARGIN - tabHeight;
    m_tabs->setGeometry(MARGIN, tabTop, std::max(0, width() - 2 * MARGIN), tabHeight);
    m_pageSpin->setGeometry(MARGIN, tabTop, m_pageSpin->width(), tabHeight);
    m_pageLabel->setGeometry(m_pageSpin->geometry().right() + 1 + MARGIN, tabTop, m_pageLabel->width(),
                             tabHeight);
    m_grid->setGeometry(MARGIN, MARGIN, std::max(0, width() - 2 * MARGIN),
                        std::max(0, tabTop - GRID_GAP - MARGIN));
}

// English month abbreviations, so file names do not change with the
// desktop's language.
std::string QVXCalSpreadPnl::FormatPrintTime(const QVXOleDateTime& when)
{
    if (when.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    const int month = when.GetMonth();
    // The check keeps the index inside the table of 12 names.
    const char* monthName = month >= 1 && month <= 12 ? MONTHS[month - 1] : "???";
    return QVXFormat("%s_%02d_%04d_%02d_%02d_%02d", monthName, when.GetDay(), when.GetYear(), when.GetHour(),
                     when.GetMinute(), when.GetSecond());
}

bool QVXCalSpreadPnl::KindCounts(const QVXCalibrationRecord& record, int kind)
{
    // A record has a separate time for each part. A part belongs to this calibration only when its
    // time equals the record's own; otherwise its values were not taken in this calibration, and
    // counting it would list it under the wrong one.
    const QVXOleDateTime& when = record.GetCalibrationDateTime();
    switch (kind)
    {
    case KindEnv:
        return SameTime(record.GetEnvironmentCalTime(), when);
    case KindFlow:
        return SameTime(record.GetPneumotachCalTime(), when);
    case KindMipMep:
        return SameTime(record.GetMipMepCalTime(), when);
    case KindO2:
        return SameTime(record.GetO2CO2CalTime(), when);
    case KindCO2:
        // CO2 has no time of its own and shares the one of O2. A phase delay above zero tells that
        // the record has CO2 values.
        return SameTime(record.GetO2CO2CalTime(), when) && record.GetCO2PhaseDelay() > 0.0;
    default:
        return false;
    }
}

std::string QVXCalSpreadPnl::GetHardwareText(const QVXCalibrationRecord& record)
{
    // Gives the type name, with the serial-number range after a dash when the type has one and it
    // is not empty.
    const auto type = HARDWARE_TYPE(record.GetHardware().GetHardwareID());
    std::string text = GetHwTypeName(type, false);
    if (int(type) != TYPE_WITHOUT_RANGE)
    {
        const std::string range = GetSerialNumberRange(type, false);
        if (!range.empty())
            text += " - " + range;
    }
    return text;
}

// ---- Cells ----

void QVXCalSpreadPnl::ResetCells()
{
    // The data rows made again have the plain look; the heading row and
    // the column widths stay.
    m_grid->Sheet().SetMaxRows(0);
}

void QVXCalSpreadPnl::SetCellText(int row, int column, const std::string& text)
{
    // The sheet works on an active cell: SetCol and SetRow choose it, and later calls for text,
    // colour or border apply to it. Callers such as SetLimitCell count on this cell still being
    // active afterwards.
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
}

void QVXCalSpreadPnl::SetDateCell(int row, int column, const QVXOleDateTime& when)
{
    SetCellText(row, column, LocaleDateTime(when));
}

void QVXCalSpreadPnl::SetColumnHeader(int column, const char* label, const char* second, const char* unit)
{
    // "Expiratory", "Gain" and "L/Sec/V" give two lines, "Expiratory" and "Gain (L/Sec/V)". A null
    // part is left out. Row 0 is the heading row.
    std::string text = label;
    if (second != nullptr)
        text += std::string("\n") + second;
    if (unit != nullptr)
        text += std::string(" (") + unit + ")";
    SetCellText(0, column, text);
}

void QVXCalSpreadPnl::SetValueCell(int row, int column, double value, double lower, double upper,
                                   int decimals)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const std::string number = FormatLocaleDecimal(decimals, value, false);
    sheet.SetCol(column);
    sheet.SetRow(row);
    // Both limits belong to the allowed range. A value that is not a number fails the comparison
    // and is drawn as out of range.
    if (lower <= value && value <= upper)
    {
        // The blank takes the place where mode 2 puts its asterisk. The cell keeps the plain look
        // that ResetCells gave it, apart from the colour.
        sheet.SetText(" " + number);
        sheet.SetForeColor(BLACK);
        return;
    }
    // Mode 2 marks the text, mode 1 draws a red frame, and any other value, or no settings at all,
    // gives white on red.
    const int mode = m_settings != nullptr ? m_settings->DrawFailureMode : 0;
    // The asterisk is part of the text, so it is printed too and the out-of-range mark is not
    // needed.
    if (mode == 2)
    {
        sheet.SetText("*" + number);
        sheet.SetForeColor(RED);
        return;
    }
    sheet.SetText(" " + number);
    // Printed with a mark as well, so black-and-white paper still shows it.
    sheet.SetOutOfRange(true);
    if (mode == 1)
    {
        sheet.SetForeColor(RED);
        sheet.SetCellBorderColor(RED);
        sheet.SetCellBorderType(QVXVTKSpreadModel::BORDER_LEFT | QVXVTKSpreadModel::BORDER_RIGHT |
                                QVXVTKSpreadModel::BORDER_TOP | QVXVTKSpreadModel::BORDER_BOTTOM);
        // The neighbour's right border lies on the same edge, so it is made red as well, and its
        // other borders are kept. This moves the active cell one column to the left: set the
        // column again before changing this value's cell further. Column 1 has no data column to
        // its left.
        if (column >= 2)
        {
            sheet.SetCol(column - 1);
            sheet.SetCellBorderColor(RED);
            sheet.SetCellBorderType(sheet.GetCellBorderType() | QVXVTKSpreadModel::BORDER_RIGHT);
        }
        return;
    }
    sheet.SetForeColor(WHITE);
    sheet.SetBackColor(RED);
}

void QVXCalSpreadPnl::SetLimitCell(int row, int column, double limit, int decimals)
{
    // NO_LIMIT is handed through unchanged, so an exact comparison finds it. A blank is shown
    // instead of the huge number.
    const bool none = limit == -NO_LIMIT || limit == NO_LIMIT;
    SetCellText(row, column, none ? std::string(" ") : QVXFormat("%.*f", decimals, limit));
    // Applies to the cell that SetCellText has just made active.
    m_grid->Sheet().SetForeColor(BLACK);
}

void QVXCalSpreadPnl::AddSectionHeader(int row, const std::string& text, const QVXOleDateTime& when)
{
    // Sub-headings pass a time that is not valid and so get the text alone.
    std::string header = text;
    if (when.GetStatus() == QVXOleDateTime::Status::Valid)
        header += " " + LocaleDateTime(when);
    SetCellText(row, 1, header);
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // The line goes under the whole row, although the text is in column 1. Adding the border bit
    // keeps the borders a cell already has. The row must exist, since this method does not make
    // the sheet longer.
    for (int column = 1; column <= sheet.GetMaxCols(); ++column)
    {
        sheet.SetCol(column);
        sheet.SetCellBorderColor(BLACK);
        sheet.SetCellBorderType(sheet.GetCellBorderType() | QVXVTKSpreadModel::BORDER_BOTTOM);
    }
}

void QVXCalSpreadPnl::AddReportRow(int row, const char* label, const char* unit, double value, double lower,
                                   double upper, int decimals)
{
    std::string text = label;
    if (unit != nullptr)
        text += std::string(" (") + unit + ")";
    // The sheet only grows here, so rows can be added one after another without knowing their
    // number beforehand.
    if (m_grid->Sheet().GetMaxRows() < row)
        m_grid->Sheet().SetMaxRows(row);
    SetCellText(row, 1, text);
    SetValueCell(row, 2, value, lower, upper, decimals);
    SetLimitCell(row, 3, lower, decimals);
    SetLimitCell(row, 4, upper, decimals);
}

// The first row of a section after the ones written so far: one empty row
// apart from the one before.
int QVXCalSpreadPnl::BeginSection(int row)
{
    // Row 1 stays row 1. After the environment section in rows 1 to 4, the caller passes 5 and
    // gets 6, which leaves row 5 empty.
    const int first = row == 1 ? 1 : row + 1;
    if (m_grid->Sheet().GetMaxRows() < first)
        m_grid->Sheet().SetMaxRows(first);
    return first;
}

// ---- Calibration-report view ----

void QVXCalSpreadPnl::ShowCalReports(const std::vector<QVXCalibrationRecord>& records,
                                     const QVXCalibrationDefaultsRecord& defaults)
{
    // Must come before m_view changes, because the view decides which list the widths now in the
    // grid are saved to.
    SaveColumnWidths();
    m_records = records;
    m_defaults = defaults;
    m_view = CalReportView;
    // A smaller range can move the scroll bar's value and send valueChanged. The flag keeps
    // OnPageSpin from drawing a page in the middle of the setup.
    m_filling = true;
    // Positions count from 0, so three records give 0 to 2. No records give the range 0 to 0.
    m_pageSpin->setRange(0, std::max(0, int(m_records.size()) - 1));
    m_filling = false;
    m_tabs->hide();
    m_pageSpin->show();
    m_pageLabel->show();
    ShowRecord(0);
    // Comes after ShowRecord, which sets the four columns, because widths past the last column are
    // dropped. Entry 0 is the row header, which is not displayed.
    ApplyColumnWidths({0, REPORT_LABEL_WIDTH, REPORT_VALUE_WIDTH, REPORT_VALUE_WIDTH, REPORT_VALUE_WIDTH});
    // The stored widths go over the defaults, so a list that is empty or too short leaves the
    // default in the remaining columns.
    if (m_settings != nullptr)
        ApplyColumnWidths(m_settings->CalColWidths);
}

void QVXCalSpreadPnl::OnPageSpin(int position)
{
    // Ignores the panel's own changes and a signal for the page that is already shown.
    if (!m_filling && position != m_page)
        ShowRecord(position);
}

void QVXCalSpreadPnl::ShowRecord(int index)
{
    if (m_records.empty())
        return;
    // Keeps the index inside the list, so a position out of range shows the first or last record.
    m_page = std::clamp(index, 0, int(m_records.size()) - 1);
    m_filling = true;
    m_pageSpin->setValue(m_page);
    m_filling = false;

    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // Drawing stays off until the page is complete. A return added before SetReDraw(true) below
    // would leave the grid frozen.
    sheet.SetReDraw(false);
    ResetCells();
    sheet.SetMaxCols(4);
    sheet.SetMaxRows(1);
    // The device log makes the heading row three times as high in this same grid, so it is set
    // back here. Row 1 has to exist first to lend its height.
    sheet.SetRowHeight(0, sheet.GetRowHeight(1));
    SetCellText(0, 1, " ");
    SetCellText(0, 2, TEXT_VALUE);
    SetCellText(0, 3, TEXT_MIN);
    SetCellText(0, 4, TEXT_MAX);

    const QVXCalibrationRecord& record = m_records[size_t(m_page)];
    const QVXCalibrationDefaultsRecord& limits = m_defaults;
    const QVXOleDateTime& when = record.GetCalibrationDateTime();
    const QVXOleDateTime noTime;

    // The environment is shown on each page with its own time, even when it was taken at another
    // moment. The sections below appear only if they belong to this calibration.
    int row = BeginSection(1);
    AddSectionHeader(row, "Environment", record.GetEnvironmentCalTime());
    AddReportRow(++row, "Room Temperature", "C", record.GetTemperature(), limits.TemperatureL,
                 limits.TemperatureU, 1);
    AddReportRow(++row, "Barometric Pressure", "mmHg", record.GetBarPressure(), limits.BarPressureL,
                 limits.BarPressureU, 1);
    AddReportRow(++row, "Relative Humidity", "%", record.GetHumidity(), limits.HumidityL, limits.HumidityU,
                 1);

    if (SameTime(record.GetPneumotachCalTime(), when))
    {
        // Besides being shown, this volume gives the limits for the mean volume and the volume
        // range below.
        const double syringe = record.GetSyringe();
        row = BeginSection(row + 1);
        AddSectionHeader(row, "Pneumotach", record.GetPneumotachCalTime());
        // The label carries its unit already.
        AddReportRow(++row, "Syringe Volume (L)", nullptr, syringe, -NO_LIMIT, NO_LIMIT, 2);
        struct Direction
        {
            const char* name;
            double factor, mean, range, error;
            double factorL, factorU, errorL, errorU;
        };
        const Direction directions[] = {
            {"Expiratory", record.GetSpiroExpFactor(), record.GetSpiroExpMean(), record.GetSpiroExpRange(),
             record.GetSpiroExpError(), limits.SpiroExpFactorL, limits.SpiroExpFactorU, limits.SpiroExpErrorL,
             limits.SpiroExpErrorU},
            {"Inspiratory", record.GetSpiroInsFactor(), record.GetSpiroInsMean(), record.GetSpiroInsRange(),
             record.GetSpiroInsError(), limits.SpiroInsFactorL, limits.SpiroInsFactorU, limits.SpiroInsErrorL,
             limits.SpiroInsErrorU},
        };
        for (const Direction& direction : directions)
        {
            ++row;
            // AddSectionHeader does not add rows, so the row is made first. No empty row is left
            // before a sub-heading.
            sheet.SetMaxRows(row);
            AddSectionHeader(row, direction.name, noTime);
            AddReportRow(++row, "Gain", "L/Sec/V", direction.factor, direction.factorL, direction.factorU, 2);
            // The mean may be 2 percent off the syringe and the range 3 percent. A 3.00 L syringe
            // allows means from 2.94 to 3.06 and ranges from -0.09 to 0.09.
            AddReportRow(++row, "Mean Volume", "L", direction.mean, syringe * 0.98, syringe * 1.02, 2);
            AddReportRow(++row, "Volume Range", "L", direction.range, -(syringe * 0.03), syringe * 0.03, 2);
            AddReportRow(++row, "Error", "%", direction.error, direction.errorL, direction.errorU, 2);
        }
    }

    if (SameTime(record.GetMipMepCalTime(), when))
    {
        row = BeginSection(row + 1);
        AddSectionHeader(row, "MIP/MEP", record.GetMipMepCalTime());
        AddReportRow(++row, "Reference Pressure", "cmH2O", record.GetMipRefPressure(), limits.MipRefPressureL,
                     limits.MipRefPressureU, 2);
        AddReportRow(++row, "Gain", "cmH2O/V", record.GetMipPressureGain(), limits.MipPressureGainL,
                     limits.MipPressureGainU, 2);
        AddReportRow(++row, "Offset", "V", record.GetMipZeroOffset(), limits.MipZeroOffsetL,
                     limits.MipZeroOffsetU, 2);
    }

    if (SameTime(record.GetO2CO2CalTime(), when))
    {
        row = BeginSection(row + 1);
        AddSectionHeader(row, "O2 & CO2 Analyzers", record.GetO2CO2CalTime());
        AddReportRow(++row, "Sample Pressure", "mmHg", record.GetO2CO2SampPr(), -NO_LIMIT, NO_LIMIT, 1);
        // Both responses at zero mean that the record has no response measurement. Each gas then
        // gets four rows, without the calibration gas and the response.
        const bool shortLayout = record.GetO2Response() == 0.0 && record.GetCO2Response() == 0.0;
        struct Gas
        {
            const char* name;
            const std::string& serial;
            double reference, calibration, delay, response, gain, offset;
            double delayL, delayU, responseL, responseU, gainL, gainU, offsetL, offsetU;
        };
        const Gas oxygen{"O2",
                         record.GetO2SerialNum(),
                         record.GetO2RefGasConc(),
                         record.GetO2CalcGasConc(),
                         record.GetO2PhaseDelay(),
                         record.GetO2Response(),
                         record.GetO2Gain(),
                         record.GetO2Offset(),
                         limits.O2PhaseDelayL,
                         limits.O2PhaseDelayU,
                         limits.O2ResponseL,
                         limits.O2ResponseU,
                         limits.O2GainL,
                         limits.O2GainU,
                         limits.O2OffsetL,
                         limits.O2OffsetU};
        const Gas carbonDioxide{"CO2",
                                record.GetCO2SerialNum(),
                                record.GetCO2RefGasConc(),
                                record.GetCO2CalcGasConc(),
                                record.GetCO2PhaseDelay(),
                                record.GetCO2Response(),
                                record.GetCO2Gain(),
                                record.GetCO2Offset(),
                                limits.CO2PhaseDelayL,
                                limits.CO2PhaseDelayU,
                                limits.CO2ResponseL,
                                limits.CO2ResponseU,
                                limits.CO2GainL,
                                limits.CO2GainU,
                                limits.CO2OffsetL,
                                limits.CO2OffsetU};
        // Writes one gas below the rows so far and moves the shared row counter on. The full
        // layout has six rows under its heading, and a seventh for the CO2 count.
        auto writeGas = [&](const Gas& gas, bool withCount)
        {
            ++row;
            sheet.SetMaxRows(row);
            AddSectionHeader(row, std::string(gas.name) + " " + gas.serial, noTime);
            if (shortLayout)
            {
                AddReportRow(++row, "Reference", "%", gas.reference, -NO_LIMIT, NO_LIMIT, 2);
                AddReportRow(++row, "Phase Delay", "Sec", gas.delay, gas.delayL, gas.delayU, 2);
                AddReportRow(++row, "Gain", "%/V", gas.gain, gas.gainL, gas.gainU, 2);
                AddReportRow(++row, "Offset", "V", gas.offset, gas.offsetL, gas.offsetU, 2);
                return;
            }
            AddReportRow(++row, "Reference Gas", "%", gas.reference, -NO_LIMIT, NO_LIMIT, 2);
            AddReportRow(++row, "Calibration Gas", "%", gas.calibration, -NO_LIMIT, NO_LIMIT, 2);
            AddReportRow(++row, "Phase Delay", "Sec", gas.delay, gas.delayL, gas.delayU, 2);
            AddReportRow(++row, "2-90% Response", "Sec", gas.response, gas.responseL, gas.responseU, 2);
            AddReportRow(++row, "Gain", "%/V", gas.gain, gas.gainL, gas.gainU, 2);
            AddReportRow(++row, "Offset", "V", gas.offset, gas.offsetL, gas.offsetU, 2);
            if (withCount)
                AddReportRow(++row, "Cal Count", nullptr, record.GetCO2CalCount(), limits.CO2CalCountL,
                             limits.CO2CalCountU, 2);
        };
        writeGas(oxygen, false);
        // The same test as in KindCounts, so a CO2 block appears here just when the record also
        // counts for the CO2 table.
        if (record.GetCO2PhaseDelay() > 0.0)
            writeGas(carbonDioxide, true);
    }
    sheet.SetReDraw(true);
    // m_page counts from 0 and the label from 1.
    m_pageLabel->setText(QString::fromStdString(
        QVXFormat("%s: %d %s %d", TEXT_PAGE, m_page + 1, TEXT_OF, int(m_records.size()))));
}

// ---- Device-log view ----

void QVXCalSpreadPnl::ShowDeviceLog(const std::vector<QVXCalibrationRecord>& records,
                                    const QVXCalibrationDefaultsRecord& defaults)
{
    // Saved while m_view and m_kind still describe the grid on the screen.
    SaveColumnWidths();
    m_records = records;
    m_defaults = defaults;
    m_view = DeviceLogView;
    m_pageSpin->hide();
    m_pageLabel->hide();
    m_tabs->show();
    // Counted once for this set of records. The numbers decide which tabs exist and how many rows
    // a table gets.
    for (int kind = 0; kind < KindCount; ++kind)
        m_kindCounts[size_t(kind)] = int(std::count_if(m_records.begin(), m_records.end(),
                                                       [kind](const QVXCalibrationRecord& record)
                                                       { return KindCounts(record, kind); }));
    // Removing and adding tabs changes the current one and sends signals. Without the flag,
    // OnTabChange would save widths and rebuild the table while the tabs are half made.
    m_filling = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // Maps a kind to its tab, or to -1 when no record counts for it. If only Flow and O2 have
    // records, Flow gets tab 0 and O2 tab 1, so a tab number is not a kind.
    for (int kind = 0; kind < KindCount; ++kind)
        m_kindTabs[size_t(kind)] = m_kindCounts[size_t(kind)] > 0 ? m_tabs->addTab(KINDS[kind].tab) : -1;
    // The kind shown before is kept if it still has a tab. Otherwise the first kind with one is
    // taken, and with no tabs at all m_kind stays -1.
    if (m_kind < 0 || m_kindTabs[size_t(m_kind)] < 0)
    {
        m_kind = -1;
        for (int kind = 0; kind < KindCount && m_kind < 0; ++kind)
            if (m_kindTabs[size_t(kind)] >= 0)
                m_kind = kind;
    }
    if (m_kind >= 0)
        m_tabs->setCurrentIndex(m_kindTabs[size_t(m_kind)]);
    m_filling = false;
    // Three lines high, since headings can have two lines and may wrap in a narrow column. This
    // must precede ShowKind, which reads the height and puts it back.
    m_grid->Sheet().SetRowHeight(0, m_grid->Sheet().GetRowHeight(1) * 3);
    ShowKind();
}

void QVXCalSpreadPnl::OnTabChange(int tab)
{
    if (m_filling)
        return;
    // Must run before m_kind changes, or the widths would be saved under the new kind.
    SaveColumnWidths();
    m_kind = -1;
    // Looks the kind up from its tab. The check for tab >= 0 is needed because a kind without a
    // tab holds -1, which would match the -1 sent when no tab is current.
    for (int kind = 0; kind < KindCount; ++kind)
        if (m_kindTabs[size_t(kind)] == tab && tab >= 0)
            m_kind = kind;
    ShowKind();
}

int QVXCalSpreadPnl::GetKindRecordCount() const
{
    return m_kind >= 0 ? m_kindCounts[size_t(m_kind)] : 0;
}

void QVXCalSpreadPnl::ShowKind()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    // Read before the rebuild and set again after it, so that the heading keeps its height.
    const double headerHeight = sheet.GetRowHeight(0);
    ResetCells();
    switch (m_kind)
    {
    case KindEnv:
        WriteEnvTable();
        break;
    case KindFlow:
        WriteFlowTable();
        break;
    case KindMipMep:
        WriteMipMepTable();
        break;
    case KindO2:
        WriteGasTable(false);
        break;
    case KindCO2:
        WriteGasTable(true);
        break;
    // Without a kind no table is written, and the grid keeps no data rows.
    default:
        break;
    }
    sheet.SetRowHeight(0, headerHeight);
    sheet.SetReDraw(true);
    // One entry more than there are columns, because index 0 is the row header. Four columns give
    // 0, 160, 80, 80, 80.
    std::vector<int> widths(size_t(sheet.GetMaxCols() + 1), LOG_VALUE_WIDTH);
    widths[0] = 0;
    if (widths.size() > 1)
        widths[1] = LOG_DATE_WIDTH;
    ApplyColumnWidths(widths);
    // Comes after the defaults, which stay wherever the stored list has no entry.
    if (m_settings != nullptr && m_kind >= 0)
        ApplyColumnWidths(m_settings->*KINDS[m_kind].widths);
}

void QVXCalSpreadPnl::WriteEnvTable()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetMaxCols(4);
    // The row count comes from the same KindCounts test that filters the loop below, so the two
    // must change together or rows would be missing or left empty.
    sheet.SetMaxRows(GetKindRecordCount());
    SetColumnHeader(1, "Date/Time", nullptr, nullptr);
    SetColumnHeader(2, "Room Temperature", nullptr, "C");
    SetColumnHeader(3, "Barometric Pressure", nullptr, "mmHg");
    SetColumnHeader(4, "Relative Humidity", nullptr, "%");
    int row = 0;
    for (const QVXCalibrationRecord& record : m_records)
    {
        if (!KindCounts(record, KindEnv))
            continue;
        ++row;
        SetDateCell(row, 1, record.GetEnvironmentCalTime());
        SetValueCell(row, 2, record.GetTemperature(), m_defaults.TemperatureL, m_defaults.TemperatureU, 1);
        SetValueCell(row, 3, record.GetBarPressure(), m_defaults.BarPressureL, m_defaults.BarPressureU, 1);
        SetValueCell(row, 4, record.GetHumidity(), m_defaults.HumidityL, m_defaults.HumidityU, 1);
    }
}

void QVXCalSpreadPnl::WriteFlowTable()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetMaxCols(10);
    sheet.SetMaxRows(GetKindRecordCount());
    SetColumnHeader(1, "Date/Time", nullptr, nullptr);
    SetColumnHeader(2, "Syringe Volume (L)", nullptr, nullptr);
    for (int part = 0; part < 2; ++part)
    {
        const char* direction = part == 0 ? "Expiratory" : "Inspiratory";
        // Four columns for each direction: 3 to 6 for expiratory and 7 to 10 for inspiratory. The
        // fixed column numbers in the loop below depend on this.
        const int first = 3 + part * 4;
        SetColumnHeader(first, direction, "Gain", "L/Sec/V");
        SetColumnHeader(first + 1, direction, "Mean Volume", "L");
        SetColumnHeader(first + 2, direction, "Volume Range", "L");
        SetColumnHeader(first + 3, direction, "Error", "%");
    }
    const QVXCalibrationDefaultsRecord& limits = m_defaults;
    int row = 0;
    for (const QVXCalibrationRecord& record : m_records)
    {
        if (!KindCounts(record, KindFlow))
            continue;
        ++row;
        const double syringe = record.GetSyringe();
        SetDateCell(row, 1, record.GetPneumotachCalTime());
        SetValueCell(row, 2, syringe, -NO_LIMIT, NO_LIMIT, 2);
        SetValueCell(row, 3, record.GetSpiroExpFactor(), limits.SpiroExpFactorL, limits.SpiroExpFactorU, 2);
        // The mean and the range are judged against this record's own syringe, as on the report
        // page, so one table can hold calibrations with different syringes.
        SetValueCell(row, 4, record.GetSpiroExpMean(), syringe * 0.98, syringe * 1.02, 2);
        SetValueCell(row, 5, record.GetSpiroExpRange(), -(syringe * 0.03), syringe * 0.03, 2);
        SetValueCell(row, 6, record.GetSpiroExpError(), limits.SpiroExpErrorL, limits.SpiroExpErrorU, 2);
        SetValueCell(row, 7, record.GetSpiroInsFactor(), limits.SpiroInsFactorL, limits.SpiroInsFactorU, 2);
        SetValueCell(row, 8, record.GetSpiroInsMean(), syringe * 0.98, syringe * 1.02, 2);
        SetValueCell(row, 9, record.GetSpiroInsRange(), -(syringe * 0.03), syringe * 0.03, 2);
        SetValueCell(row, 10, record.GetSpiroInsError(), limits.SpiroInsErrorL, limits.SpiroInsErrorU, 2);
    }
}

void QVXCalSpreadPnl::WriteMipMepTable()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetMaxCols(4);
    sheet.SetMaxRows(GetKindRecordCount());
    SetColumnHeader(1, "Date/Time", nullptr, nullptr);
    SetColumnHeader(2, "Reference Pressure", nullptr, "cmH2O");
    SetColumnHeader(3, "Gain", nullptr, "cmH2O/V");
    SetColumnHeader(4, "Offset", nullptr, "V");
    int row = 0;
    // Rows follow the order of the records as they were handed in. The row number moves on only
    // for records that count, so skipped ones leave no gap.
    for (const QVXCalibrationRecord& record : m_records)
    {
        if (!KindCounts(record, KindMipMep))
            continue;
        ++row;
        SetDateCell(row, 1, record.GetMipMepCalTime());
        SetValueCell(row, 2, record.GetMipRefPressure(), m_defaults.MipRefPressureL,
                     m_defaults.MipRefPressureU, 2);
        SetValueCell(row, 3, record.GetMipPressureGain(), m_defaults.MipPressureGainL,
                     m_defaults.MipPressureGainU, 2);
        SetValueCell(row, 4, record.GetMipZeroOffset(), m_defaults.MipZeroOffsetL, m_defaults.MipZeroOffsetU,
                     2);
    }
}

void QVXCalSpreadPnl::WriteGasTable(bool carbonDioxide)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const int kind = carbonDioxide ? KindCO2 : KindO2;
    // The tenth column is the calibration count, which only CO2 has.
    sheet.SetMaxCols(carbonDioxide ? 10 : 9);
    sheet.SetMaxRows(GetKindRecordCount());
    SetColumnHeader(1, "Date/Time", nullptr, nullptr);
    SetColumnHeader(2, "Serial #", nullptr, nullptr);
    SetColumnHeader(3, "Reference Gas", nullptr, "%");
    SetColumnHeader(4, "Calibration Gas", nullptr, "%");
    SetColumnHeader(5, "Sample Pressure", nullptr, "mmHg");
    SetColumnHeader(6, "Phase Delay", nullptr, "Sec");
    SetColumnHeader(7, "2-90% Response", nullptr, "Sec");
    SetColumnHeader(8, "Gain", nullptr, "%/V");
    SetColumnHeader(9, "Offset", nullptr, "V");
    if (carbonDioxide)
        SetColumnHeader(10, "Cal Count", nullptr, nullptr);
    const QVXCalibrationDefaultsRecord& limits = m_defaults;
    int row = 0;
    for (const QVXCalibrationRecord& record : m_records)
    {
        if (!KindCounts(record, kind))
            continue;
        ++row;
        SetDateCell(row, 1, record.GetO2CO2CalTime());
        // Judged for this gas alone, whereas the report page's short layout needs both responses
        // to be zero.
        const bool measured = (carbonDioxide ? record.GetCO2Response() : record.GetO2Response()) != 0.0;
        SetCellText(row, 2, carbonDioxide ? record.GetCO2SerialNum() : record.GetO2SerialNum());
        // Here the reference gas is checked against limits, while the report page shows it without
        // any.
        if (carbonDioxide)
            SetValueCell(row, 3, record.GetCO2RefGasConc(), limits.CO2RefGasConcL, limits.CO2RefGasConcU, 2);
        else
            SetValueCell(row, 3, record.GetO2RefGasConc(), limits.O2RefGasConcL, limits.O2RefGasConcU, 2);
        // A blank, because a number nobody measured would otherwise be marked as out of range.
        if (!measured)
            SetCellText(row, 4, " ");
        else if (carbonDioxide)
            SetValueCell(row, 4, record.GetCO2CalcGasConc(), limits.CO2CalcGasConcL, limits.CO2CalcGasConcU,
                         2);
        else
            SetValueCell(row, 4, record.GetO2CalcGasConc(), limits.O2CalcGasConcL, limits.O2CalcGasConcU, 2);
        // The sample pressure has no limits and is shown only above zero. Otherwise the cell stays
        // blank; in the O2 table it is left as the new row made it.
        if (record.GetO2CO2SampPr() > 0.0)
            SetValueCell(row, 5, record.GetO2CO2SampPr(), -NO_LIMIT, NO_LIMIT, 1);
        else if (carbonDioxide)
            SetCellText(row, 5, " ");
        // The CO2 row is finished inside this block and the loop goes on from there. The lines
        // after it are for O2 only.
        if (carbonDioxide)
        {
            SetValueCell(row, 6, record.GetCO2PhaseDelay(), limits.CO2PhaseDelayL, limits.CO2PhaseDelayU, 2);
            if (measured)
                SetValueCell(row, 7, record.GetCO2Response(), limits.CO2ResponseL, limits.CO2ResponseU, 2);
            else
                SetCellText(row, 7, " ");
            SetValueCell(row, 8, record.GetCO2Gain(), limits.CO2GainL, limits.CO2GainU, 2);
            SetValueCell(row, 9, record.GetCO2Offset(), limits.CO2OffsetL, limits.CO2OffsetU, 2);
            // The count is left out together with the response, so both are blank for a record
            // without that measurement.
            if (measured)
                SetValueCell(row, 10, record.GetCO2CalCount(), limits.CO2CalCountL, limits.CO2CalCountU, 2);
            else
                SetCellText(row, 10, " ");
            continue;
        }
        SetValueCell(row, 6, record.GetO2PhaseDelay(), limits.O2PhaseDelayL, limits.O2PhaseDelayU, 2);
        if (measured)
            SetValueCell(row, 7, record.GetO2Response(), limits.O2ResponseL, limits.O2ResponseU, 2);
        else
            SetCellText(row, 7, " ");
        SetValueCell(row, 8, record.GetO2Gain(), limits.O2GainL, limits.O2GainU, 2);
        SetValueCell(row, 9, record.GetO2Offset(), limits.O2OffsetL, limits.O2OffsetU, 2);
    }
}

// ---- Column widths ----

std::vector<int>* QVXCalSpreadPnl::CurrentWidths() const
{
    // Null means there is no list to save to: either the panel has no settings, or the device log
    // has no kind selected. SaveColumnWidths then does nothing.
    if (m_settings == nullptr)
        return nullptr;
    if (m_view == CalReportView)
        return &m_settings->CalColWidths;
    if (m_kind < 0)
        return nullptr;
    return &(m_settings->*KINDS[m_kind].widths);
}

void QVXCalSpreadPnl::ApplyColumnWidths(const std::vector<int>& widths)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // Stops at the shorter of the two. A stored list of three entries sets columns 0 to 2 and
    // leaves the others alone, and entries beyond the last column are ignored.
    const int last = std::min(sheet.GetMaxCols(), int(widths.size()) - 1);
    for (int column = 0; column <= last; ++column)
        sheet.SetColWidth(column, widths[size_t(column)]);
}

void QVXCalSpreadPnl::SaveColumnWidths()
{
    std::vector<int>* widths = CurrentWidths();
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    if (widths == nullptr || sheet.GetMaxCols() < 1)
        return;
    // The list is replaced as a whole, row header included, so that its indexes match the columns
    // when ApplyColumnWidths reads it back. Any fraction of a width is cut off.
    widths->clear();
    for (int column = 0; column <= sheet.GetMaxCols(); ++column)
        widths->push_back(int(sheet.GetColWidth(column)));
}

// ---- Printing ----

std::string QVXCalSpreadPnl::GetPrintName() const
{
    if (m_view == DeviceLogView)
    {
        if (m_kind < 0)
            return "No Name";
        // A table covers many calibrations, so its name carries the time of printing. A report
        // page is named after its own calibration.
        const std::tm now = QVXGetWallClock().LocalNow();
        return PrintStamp(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec) +
               KINDS[m_kind].printSuffix;
    }
    std::string name;
    if (m_page >= 0 && m_page < int(m_records.size()))
    {
        const QVXOleDateTime& when = m_records[size_t(m_page)].GetCalibrationDateTime();
        // Without a valid time the name is just "_Calibration". With one it is, for example,
        // "_Mar_05_2024_14_07_09__Calibration".
        if (when.GetStatus() == QVXOleDateTime::Status::Valid)
            name = "_" + FormatPrintTime(when) + "_";
    }
    return name + "_Calibration";
}

std::string QVXCalSpreadPnl::PrintTitle() const
{
    // With the Flow tab open the title is "Flow Calibration Log". The report view has the plain
    // title.
    if (m_view == DeviceLogView && m_tabs->currentIndex() >= 0)
        return m_tabs->tabText(m_tabs->currentIndex()).toStdString() + " " + TEXT_CALIBRATION_LOG;
    return TEXT_CALIBRATION_LOG;
}

int QVXCalSpreadPnl::Print(const QVXSite& site, const QVXWorkstation& workstation)
{
    // The result is the number of pages begun, so 0 means that nothing was printed.
    if (m_records.empty())
        return 0;
    const std::string title = PrintTitle();
    // The tables have up to ten columns and need the wide side of the paper. A report page has
    // four.
    const short orientation = m_view == DeviceLogView ? LANDSCAPE : PORTRAIT;
    QVXVTKPrint print;
    QRect page;
    // When a target factory is set, the pages go to the target it makes; otherwise Init chooses
    // the output. The rest of the setup is the same on both ways.
    const bool started =
        m_targetFactory ? print.Init(m_targetFactory(), title.c_str(), PRINT_FONT_BASE, "Arial", PRINT_MARGIN,
                                     PRINT_MARGIN, PRINT_MARGIN, PRINT_MARGIN, page, orientation)
                        : print.Init(false, title.c_str(), PRINT_FONT_BASE, "Arial", PRINT_MARGIN,
                                     PRINT_MARGIN, PRINT_MARGIN, PRINT_MARGIN, page, orientation);
    if (!started)
        return 0;

    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const int lastRow = sheet.GetMaxRows();
    int nextRow = 1;
    int pages = 0;
    // The type is taken from the first record and printed for all, so the records should come from
    // one analyzer. The calibration log filters them that way.
    const std::string hardware = TEXT_WORKSTATION + std::string(": ") + workstation.GetName() + "  " +
                                 GetHardwareText(m_records.front());
    // Read once before the loop, so all pages of a print-out carry the same time.
    const QString printed = QVXPrintCanvas::FormatUserDateTime(QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(QVXGetWallClock().Now().time_since_epoch())
            .count()));
    // The first pass runs even when the sheet has no data rows, which gives one page with title
    // and headings.
    while (pages == 0 || nextRow <= lastRow)
    {
        // The first page comes from Init, so a new one is asked for from the second pass on. If
        // that fails, the pages already begun are still finished and counted.
        if (pages > 0 && !print.NewPage(page))
            break;
        ++pages;
        // A copy, because the top of the area is moved down below while page keeps the full size
        // for the next pass.
        QRect area = page;
        const QSize titleSize = print.DrawTextA(
            QString::fromStdString(title + " - " + site.GetSiteName()), area.center().x(), area.top(),
            QVXPrintCanvas::TA_CENTER | QVXPrintCanvas::TA_TOP, TITLE_FONT, BLACK);
        int y = area.top() + titleSize.height() + print.AdjustForPrintQuality(TITLE_GAP);
        const QSize lineSize =
            print.DrawTextA(QString::fromStdString(hardware), area.left(), y,
                            QVXPrintCanvas::TA_LEFT | QVXPrintCanvas::TA_TOP, LINE_FONT, BLACK);
        print.DrawTextA(printed, area.right(), y, QVXPrintCanvas::TA_RIGHT | QVXPrintCanvas::TA_TOP,
                        LINE_FONT, BLACK);
        y += lineSize.height() + print.AdjustForPrintQuality(LINE_GAP);
        print.DrawHorzLine(area.left(), area.right(), y, BLACK, print.AdjustForPrintQuality(RULE_WIDTH));
        // The grid gets what is left of the page below the title, the workstation line and the
        // rule.
        area.setTop(y + print.AdjustForPrintQuality(GRID_TOP_GAP));
        int headerRow = 0;
        // Row 0 is drawn by a call of its own on each page, so the column headings are repeated
        // above the rows that follow.
        print.DrawSpread(true, &area, &sheet, 0, headerRow, false, true);
        // Goes in as the last row wanted and comes back as the last row drawn. With 60 rows and
        // room for 40, the first page returns 40, the next starts at 41 and returns 60, and 61
        // ends the loop.
        int printedTo = lastRow;
        const bool all = print.DrawSpread(true, &area, &sheet, nextRow, printedTo, false, true);
        // A row taller than a whole page would never fit: stop rather
        // than print empty pages for ever.
        if (!all && (printedTo == lastRow || printedTo < nextRow))
            break;
        nextRow = printedTo + 1;
    }
    print.Cleanup();
    return pages;
}
