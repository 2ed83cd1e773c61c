#include "QVXGXTimeDownReport.h"

#include "QVXGXStrings.h"
#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXAvgType.h"
#include "QVXGXDerivedData.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const int HEADING_FONT = 9; // bold 90
const int ROW_FONT = 1;     // regular 90
const int NO_AVERAGING = 0;
// The test's time, in minutes and in seconds; the oxygen uptake.
const int TIME_MINUTES = 3021;
const int TIME_SECONDS = 3022;
const int VO2 = 3058;
const int SCRIPT_TYPE_BIKE = 0;
const int MARKER_TEXTS[QVXGXTimeDownReport::MARK_COUNT] = {IDS_GX_MARK_START_EXERCISE,
                                                           IDS_GX_MARK_START_RECOVERY, IDS_GX_MARK_AT,
                                                           IDS_GX_MARK_RC, IDS_GX_MARK_VO2_MAX};

bool IsExercise(const QVXVisit* visit)
{
    return visit != nullptr &&
           (visit->GetTestFlag(QVXVisit::BikeTest) != 0 || visit->GetTestFlag(QVXVisit::TreadmillTest) != 0);
}
} // namespace

QVXGXTimeDownReport::QVXGXTimeDownReport(const QVXReportSources& sources) : QVXPrintedReport(sources)
{
    SetColumns(0, 10, 10);
    m_columnVariables.assign(11, 0);
}

const QVXVariable* QVXGXTimeDownReport::ColumnVariable(size_t column) const
{
    if (column >= m_columnVariables.size())
        return nullptr;
    const int found = m_variables.FindVariable(m_columnVariables[column]);
    return found < 0 ? nullptr : m_variables.GetItemAs(found);
}

bool QVXGXTimeDownReport::Prepare(QVXReportsDlg* chooser)
{
    m_visit = m_sources.Visit();
    if (m_visit == nullptr || m_sources.patientFile == nullptr)
        return false;
    QVXGXDlgSettings layout;
    if (QVXStravoRegistry* settings = m_sources.settings)
    {
        const int mode =
            m_visit->GetTestFlag(QVXVisit::TreadmillTest) != 0         ? QVXStravoRegistry::GXModeTreadmill
            : m_visit->GetGXTest().GetScriptType() == SCRIPT_TYPE_BIKE ? QVXStravoRegistry::GXModeBike
                                                                       : QVXStravoRegistry::GXModeNone;
        layout = settings->GXDlgModes[size_t(mode)];
    }
    m_columnVariables.clear();
    for (int column = 0; column < QVXGXDlgSettings::BxBColumnCount; ++column)
        if (layout.nBxBColVarID[size_t(column)] > 0 && layout.nBxBColWidth[size_t(column)] > 0)
            m_columnVariables.push_back(layout.nBxBColVarID[size_t(column)]);
    // A layout without a column still prints its headers, on one empty column.
    SetColumns(0, int(m_columnVariables.size()), int(m_columnVariables.size()));

    const int seconds = m_sources.settings != nullptr ? m_sources.settings->nKinoraAvg : 0;
    QString caption = QString::fromStdString(QVXReportLoadString(IDS_RPT_LAST_SECONDS));
    caption.replace(caption.indexOf(QStringLiteral("%d")), 2, QString::number(seconds));
    caption.replace(caption.indexOf(QStringLiteral("%d")), 2, QString::number(seconds));
    m_averagingCaption = caption;

    QVXGXTest& test = m_visit->GetGXTest();
    m_rowCount = 0;
    m_rowValues.clear();
    m_markerRows.fill(0);
    m_markerPrinted.fill(false);
    // The breaths as measured: averaged rows would recompute uptake and
    // ratios from averaged inputs, and no longer be the mean of their breaths.
    QVXAvgType breathByBreath;
    breathByBreath.SetType(NO_AVERAGING);
    if (m_derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(),
                             &m_sources.patientFile->GetPatient(), m_visit))
    {
        m_derived.Compute(breathByBreath, true);
        BuildRows(seconds);
    }
    return StartReport(chooser);
}

void QVXGXTimeDownReport::BuildRows(int windowSeconds)
{
    const int breaths = m_derived.GetBreathCount();
    if (breaths <= 0 || windowSeconds <= 0)
        return;
    std::vector<double> times(size_t(breaths), 0.0);
    for (int breath = 0; breath < breaths; ++breath)
        times[size_t(breath)] = m_derived.GetBreathValue(breath, TIME_SECONDS, false);

    // Windows of the seconds given, each ending on a multiple of them; the
    // last ends with the test. A breath belongs to the window its time ends.
    const double step = windowSeconds;
    const double lastTime = times.back();
    const double whole = std::floor(lastTime / step);
    const int windows = std::max(1, int(whole) + (whole * step == lastTime ? 0 : 1));
    std::vector<int> rowOfBreath(size_t(breaths), 0);
    std::vector<std::vector<int>> breathsOfRow(static_cast<size_t>(windows));
    int breath = 0;
    for (int row = 0; row < windows; ++row)
    {
        const double end = (row + 1) * step;
        for (; breath < breaths && (times[size_t(breath)] <= end || row == windows - 1); ++breath)
        {
            rowOfBreath[size_t(breath)] = row;
            breathsOfRow[size_t(row)].push_back(breath);
        }
    }

    const double none = std::numeric_limits<double>::quiet_NaN();
    auto mean = [&](int row, int variableId)
    {
        double sum = 0.0;
        int count = 0;
        for (int index : breathsOfRow[size_t(row)])
        {
            const double value = m_derived.GetBreathValue(index, variableId, true);
            if (value >= QVXGXDerivedData::EMPTY)
                continue;
            sum += value;
            ++count;
        }
        return count == 0 ? none : sum / count;
    };
    m_rowCount = windows;
    m_rowValues.assign(size_t(windows), std::vector<double>(m_columnVariables.size(), none));
    for (int row = 0; row < windows; ++row)
    {
        // A window's time is its own end, whatever breath it holds last.
        const double end = (row + 1) * step;
        for (size_t column = 0; column < m_columnVariables.size(); ++column)
        {
            const int id = m_columnVariables[column];
            if (id == TIME_MINUTES)
                m_rowValues[size_t(row)][column] = end / 60.0;
            else if (id == TIME_SECONDS)
                m_rowValues[size_t(row)][column] = end;
            else if (!breathsOfRow[size_t(row)].empty())
                m_rowValues[size_t(row)][column] = mean(row, id);
        }
    }

    // The markers stand above the row of their breath.
    const int lastBreath = breaths - 1;
    auto rowOf = [&](int index)
    { return index < 0 || index > lastBreath ? index : rowOfBreath[size_t(index)]; };
    const int exerciseStart = m_derived.GetExerciseStartBreath();
    const int recoveryStart = m_derived.GetRecoveryStartBreath();
    m_markerRows[MARK_START_EXERCISE] = exerciseStart == lastBreath ? 0 : rowOf(exerciseStart);
    m_markerRows[MARK_START_RECOVERY] = recoveryStart == lastBreath ? 0 : rowOf(recoveryStart);
    m_markerRows[MARK_AT] = rowOf(m_derived.GetATBreath());
    m_markerRows[MARK_RC] = rowOf(m_derived.GetRCBreath());
    // The largest uptake among the rows of the exercise's breaths, as the
    // rows print it.
    const int firstExerciseRow = exerciseStart == lastBreath ? 0 : rowOf(std::max(0, exerciseStart));
    const int lastExerciseRow = rowOf(std::clamp(recoveryStart - 1, 0, lastBreath));
    double largest = -std::numeric_limits<double>::infinity();
    for (int row = firstExerciseRow; row <= lastExerciseRow; ++row)
    {
        const double uptake = mean(row, VO2);
        if (!std::isnan(uptake) && uptake > largest)
        {
            largest = uptake;
            m_markerRows[MARK_MAX_VO2] = row;
        }
    }
}

void QVXGXTimeDownReport::Print(QVXReportsDlg* chooser)
{
    if (!IsExercise(m_sources.Visit()))
        return;
    if (!Prepare(chooser))
    {
        EndReport();
        return;
    }
    LoadVariables({PF_TEST_TYPE_GX});
    const int top = m_layout.top;
    int row = 0;
    m_pages = 0;
    do
    {
        QRect page;
        if (m_pages > 0 && !m_context.NewPage(page))
            break;
        ++m_pages;
        m_layout.top = top;
        m_context.DrawLogoHeader(&m_layout, m_sources.patientFile);
        if (chooser->IsCommentsTicked())
            PrintComments();
        PrintReasonForTest();
        m_context.DrawPageNumber(true, &m_layout, m_averagingCaption, m_pages, 0);
        PrintColumnNames();
        PrintColumnUnits();
        NewLine();
        for (; m_layout.top < m_layout.bottom - m_lineHeight && row < m_rowCount; ++row)
        {
            PrintRow(row);
            NewLine();
        }
    } while (row < m_rowCount);
    EndReport();
}

void QVXGXTimeDownReport::PrintColumnNames()
{
    NewLine();
    m_textColour = BLACK;
    for (size_t column = 0; column < m_columnVariables.size(); ++column)
        if (const QVXVariable* variable = ColumnVariable(column))
            PrintColumnText(QString::fromStdString(variable->GetUserName()), int(column), HEADING_FONT,
                            QVXReportPrintContext::FORMAT_CENTER);
}

void QVXGXTimeDownReport::PrintColumnUnits()
{
    NewLine();
    m_textColour = BLACK;
    for (size_t column = 0; column < m_columnVariables.size(); ++column)
        if (const QVXVariable* variable = ColumnVariable(column))
            PrintColumnText(QString::fromStdString(variable->GetUnitsText()), int(column), HEADING_FONT,
                            QVXReportPrintContext::FORMAT_CENTER);
}

void QVXGXTimeDownReport::PrintMarker(int stringId)
{
    PrintColumnText(QString::fromStdString(QVXGXLoadString(stringId)), 0, HEADING_FONT,
                    QVXReportPrintContext::FORMAT_LEFT);
    NewLine();
}

void QVXGXTimeDownReport::PrintRow(int row)
{
    if (IsExercise(m_visit))
        for (int marker = 0; marker < MARK_COUNT; ++marker)
        {
            const int at = m_markerRows[size_t(marker)];
            if (m_markerPrinted[size_t(marker)] || at <= 0 || row < at)
                continue;
            m_markerPrinted[size_t(marker)] = true;
            PrintMarker(MARKER_TEXTS[marker]);
        }
    m_textColour = BLACK;
    if (row < 0 || row >= int(m_rowValues.size()))
        return;
    for (size_t column = 0; column < m_columnVariables.size(); ++column)
    {
        const QVXVariable* variable = ColumnVariable(column);
        const double value = m_rowValues[size_t(row)][column];
        if (variable == nullptr || std::isnan(value))
            continue;
        PrintColumnText(FormatGXNumber(variable, value, variable->GetDecimals(), true), int(column), ROW_FONT,
                        QVXReportPrintContext::FORMAT_CENTER);
    }
}
