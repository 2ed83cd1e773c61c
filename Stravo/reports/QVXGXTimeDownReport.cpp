/*
 * Prints an exercise visit's averaged breath data as a table that runs over as many pages as it
 * needs. Print rejects other visits, then has Prepare choose the columns, compute the averaged
 * rows, place the markers and open the job; after that come the variables that turn column ids
 * into names, units and values. Header, headings and rows share m_layout.top as the drawing
 * position, so the order of the calls is the order on the paper. A row index kept across pages
 * carries the table on where the last page stopped.
 */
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

#include <cstdint>

namespace
{
const int HEADING_FONT = 9; // bold 90
const int ROW_FONT = 1;     // regular 90
// X-second averages every Y seconds.
const int16_t TIME_AVERAGE = 4;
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
    // Prepare replaces both this column plan and the zero ids, and takes in only ids above 0.
    SetColumns(0, 10, 10);
    m_columnVariables.assign(11, 0);
}

// Null for a column past the end or an id that m_variables does not hold; the callers then leave
// that column blank while the others keep their place. Print calls LoadVariables before the first
// lookup for this reason.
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
        // A treadmill visit takes the treadmill layout whatever its script type; the script type
        // decides only for the rest.
        const int mode =
            m_visit->GetTestFlag(QVXVisit::TreadmillTest) != 0         ? QVXStravoRegistry::GXModeTreadmill
            : m_visit->GetGXTest().GetScriptType() == SCRIPT_TYPE_BIKE ? QVXStravoRegistry::GXModeBike
                                                                       : QVXStravoRegistry::GXModeNone;
        layout = settings->GXDlgModes[size_t(mode)];
    }
    m_columnVariables.clear();
    // An entry needs both an id and a width, and the ones left close up: ids 5, 0, 7 with widths
    // 40, 40, 0 give the single column 5. From here on a column number is a position in
    // m_columnVariables, not in the layout.
    for (int column = 0; column < QVXGXDlgSettings::BxBColumnCount; ++column)
        if (layout.nBxBColVarID[size_t(column)] > 0 && layout.nBxBColWidth[size_t(column)] > 0)
            m_columnVariables.push_back(layout.nBxBColVarID[size_t(column)]);
    // A layout without a column still prints its headers, on one empty column.
    SetColumns(0, int(m_columnVariables.size()), int(m_columnVariables.size()));

    const int seconds = m_sources.settings != nullptr ? m_sources.settings->nKinoraAvg : 0;
    QString caption = QString::fromStdString(QVXReportLoadString(IDS_RPT_LAST_SECONDS));
    // Each call fills the first placeholder still left, so the second call reaches the second one.
    // Both take the same number because window length and step are equal.
    caption.replace(caption.indexOf(QStringLiteral("%d")), 2, QString::number(seconds));
    caption.replace(caption.indexOf(QStringLiteral("%d")), 2, QString::number(seconds));
    m_averagingCaption = caption;

    QVXGXTest& test = m_visit->GetGXTest();
    m_rowCount = 0;
    m_markerRows.fill(0);
    m_markerPrinted.fill(false);
    // The rows of the exercise screen's time average: each window the mean
    // of its own breaths, a window without one an empty row.
    QVXAvgType averaging;
    averaging.SetType(TIME_AVERAGE);
    averaging.SetX(seconds);
    averaging.SetY(seconds);
    // When this fails, the row count and the markers stay at 0 and the report still prints one
    // page of headings.
    if (m_derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(),
                             &m_sources.patientFile->GetPatient(), m_visit))
    {
        m_derived.Compute(averaging, true);
        m_rowCount = m_derived.GetBreathCount();
        const int lastRow = m_rowCount - 1;
        const int exerciseStart = m_derived.GetExerciseStartBreath();
        const int recoveryStart = m_derived.GetRecoveryStartBreath();
        // A start on the last row counts as none: with 20 rows a start at 19 becomes 0, which
        // PrintRow skips.
        m_markerRows[MARK_START_EXERCISE] = exerciseStart == lastRow ? 0 : exerciseStart;
        m_markerRows[MARK_START_RECOVERY] = recoveryStart == lastRow ? 0 : recoveryStart;
        m_markerRows[MARK_AT] = m_derived.GetATBreath();
        m_markerRows[MARK_RC] = m_derived.GetRCBreath();
        m_markerRows[MARK_MAX_VO2] = m_derived.GetMaxVO2Breath();
    }
    return StartReport(chooser);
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
    // The body runs at least once, so a table without rows still gets its page. NewPage is asked
    // only from the second page on; if it fails, the rows left are not printed.
    do
    {
        QRect page;
        if (m_pages > 0 && !m_context.NewPage(page))
            break;
        ++m_pages;
        // Drawing moves top down, so each page goes back to the value saved before the first.
        m_layout.top = top;
        m_context.DrawLogoHeader(&m_layout, m_sources.patientFile);
        if (chooser->IsCommentsTicked())
            PrintComments();
        PrintReasonForTest();
        m_context.DrawPageNumber(true, &m_layout, m_averagingCaption, m_pages, 0);
        PrintColumnNames();
        PrintColumnUnits();
        NewLine();
        // With a bottom of 1000 and a line height of 40, a new row starts only above 960.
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
            // A marker goes above the first row that reaches it, and its flag stops the later
            // rows, which also satisfy row >= at. With at 12, row 12 prints it and row 13 passes.
            // Markers on the same row print in enum order, each on its own line.
            const int at = m_markerRows[size_t(marker)];
            if (m_markerPrinted[size_t(marker)] || at <= 0 || row < at)
                continue;
            m_markerPrinted[size_t(marker)] = true;
            PrintMarker(MARKER_TEXTS[marker]);
        }
    m_textColour = BLACK;
    for (size_t column = 0; column < m_columnVariables.size(); ++column)
    {
        const QVXVariable* variable = ColumnVariable(column);
        if (variable == nullptr)
            continue;
        // A window without a breath prints its time alone.
        const double value = m_derived.GetBreathValue(row, variable->GetVariableId(), true);
        // Values from EMPTY upwards stand for no value, so the cell stays blank.
        if (value >= QVXGXDerivedData::EMPTY)
            continue;
        PrintColumnText(FormatGXNumber(variable, value, variable->GetDecimals(), true), int(column), ROW_FONT,
                        QVXReportPrintContext::FORMAT_CENTER);
    }
}
