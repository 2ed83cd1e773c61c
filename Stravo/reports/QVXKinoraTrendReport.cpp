/*
 * Prints six values of the patient's visits as a trend over two pages, each with a table of three
 * values, notes on missing ones and a graph. Setup has to come before Print, which opens the print
 * target, collects the rows once and lets both pages read them. A page is laid out from top to
 * bottom: the table and notes use up room, and the graph gets what is left in m_page. The table
 * and the graph take their averaging from the same setting, so they have to treat it alike.
 */
#include "QVXKinoraTrendReport.h"

#include "QVXKinoraSummaryReport.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXAvgType.h"
#include "QVXDataStore.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXTrendCtrl.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace
{
const QVXColorRef BLACK = 0;
const int CENTRE = QVXReportPrintContext::FORMAT_CENTER;
const int LEFT = QVXReportPrintContext::FORMAT_LEFT;
const int HEADING_FONT = 10;  // bold 100
const int ROW_FONT = 2;       // regular 100
const int NOTE_FONT = 1;      // regular 90
// Margins in 1/100 mm: 1905 is three quarters of an inch on the left, 1270 half an inch on the
// other sides.
const int MARGIN_LEFT = 1905; // 1/100 mm
const int MARGIN_OTHER = 1270;
const int HEADER_GAP = 180;     // 1/600 inch
const double FRAME_WIDTH = 3.0; // 1/600 inch
// These two codes go to the averaging of the table as well as to the graph control, so that both
// show values averaged in the same way.
const int KINORA_AVERAGE_TIME = 4;
const int KINORA_AVERAGE_BREATHS = 2;
const short GRAPH_FONT_SIZE = 6;
// The six values of a row, in column order.
const int ROW_VARIABLES[6] = {323, 329, 318, 321, 319, 316};

// Zero selects averaging by breaths in both places that ask. Missing settings count as zero.
int KinoraSeconds(const QVXStravoRegistry* settings)
{
    return settings != nullptr ? settings->nKinoraAvg : 0;
}
} // namespace

QVXKinoraTrendReport::QVXKinoraTrendReport() = default;

// Print has normally released the context before this runs, so Release has to cope with a repeated
// call.
QVXKinoraTrendReport::~QVXKinoraTrendReport()
{
    EndReport();
}

// The two visits are ignored, because the trend goes through the whole patient file. The chooser
// and the graph are kept as pointers and not owned, so they have to outlive the printing.
void QVXKinoraTrendReport::Setup(QVXReportsDlg* chooser, const QVXReportSources& sources, QVXVisit*,
                                 QVXVisit*, QVXTrendCtrl* trendGraph)
{
    m_chooser = chooser;
    m_sources = sources;
    m_trendGraph = trendGraph;
    m_context.SetSettings(sources.settings);
}

void QVXKinoraTrendReport::Print()
{
    if (StartReport())
    {
        CollectVisits();
        PrintFirstPage();
        QRect page;
        // The rectangle filled in here is not used, since PrintSecondPage works out its own. If no
        // new page can be had, the report ends after the first.
        if (m_context.NewPage(page))
            PrintSecondPage();
    }
    EndReport();
}

// Loads the variable definitions and opens the print target. Failing to load is not fatal: the
// collection is emptied, VariableName then finds nothing and the headings stay blank. Without a
// chooser or a target there is nothing to print on, and the result is false.
bool QVXKinoraTrendReport::StartReport()
{
    m_variables.Clear();
    m_variables.SetTestType(PF_TEST_TYPE_Kinora);
    if (m_sources.dataStore == nullptr || m_sources.dataStore->Load(&m_variables, 1) != DS_LOAD_SUCCESS)
        m_variables.Clear();
    if (m_chooser == nullptr)
        return false;
    std::unique_ptr<QVXPrintTarget> target = m_chooser->OpenReportTarget();
    // The null test comes first, so an empty target is not handed to Attach.
    if (!target || !m_context.Attach(std::move(target), QVXPrintedReport::DOCUMENT_NAME))
        return false;
    // Has to follow Attach, because the page size is read from the attached target.
    ResetPageRect();
    m_context.SetOwner(m_chooser);
    return true;
}

void QVXKinoraTrendReport::ResetPageRect()
{
    const QSize printable = m_context.Target()->PrintableDots();
    m_page = QVXReportRect{0, 0, printable.width(), printable.height()};
    m_context.ApplyMargins(&m_page);
}

void QVXKinoraTrendReport::EndReport()
{
    m_context.Release();
}

// Builds one row per usable visit, in the order of the file. The old rows are cleared first, so
// printing twice does not double them. Without a patient file the table stays empty.
void QVXKinoraTrendReport::CollectVisits()
{
    m_trendVisits.clear();
    if (m_sources.patientFile == nullptr)
        return;
    const int seconds = KinoraSeconds(m_sources.settings);
    QVXAvgType averaging;
    // A setting of 30 gives averaging by time with 30 for both X and Y; 0 gives averaging by
    // breaths.
    averaging.SetType(int16_t(seconds == 0 ? KINORA_AVERAGE_BREATHS : KINORA_AVERAGE_TIME));
    averaging.SetX(seconds);
    averaging.SetY(seconds);
    const QVXPatient& patient = m_sources.patientFile->GetPatient();
    QVXVisitsCollection& visits = m_sources.patientFile->GetVisits();
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        QVXVisit* visit = visits.GetItemAs(index);
        // A visit not yet held (no date) or without gas exchange has nothing
        // to trend: its row would be undated and its notes nameless.
        if (visit == nullptr || visit->GetTrend() == 0 || !QVXReportVisitHoldsResting(*visit))
            continue;
        KINORA_TREND_VISIT row;
        row.visitDate = QVXReportVisitDateTime(*visit);
        if (row.visitDate.isEmpty())
            continue;
        // Made anew for each visit, so no result or initialised state carries over from the visit
        // before.
        QVXGXDerivedData derived;
        QVXGXTest& test = visit->GetGXTest();
        // Each computation keeps its own letters: they say why a value is
        // not computed.
        std::string restingLetters = "C", exerciseLetters = "N", bodyLetters = "AB";
        // If this fails, the letters keep the starting values set above, and the reasons are
        // derived from those.
        if (derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), &patient, visit))
        {
            derived.Compute(averaging, true);
            derived.ComputeKinora(restingLetters);
            derived.ComputeKinoraIndexes(exerciseLetters);
            derived.PrepareKinora(bodyLetters);
        }
        for (size_t column = 0; column < row.values.size(); ++column)
        {
            const int id = ROW_VARIABLES[column];
            // The first test keeps a visit whose data could not be initialised from being asked
            // for values.
            if (derived.IsInitialized() && derived.IsKinoraValueComputed(id))
            {
                double value = derived.GetKinoraValue(id);
                // Rounds before the conversion to int, which would cut: 87.6 becomes 88, not 87.
                RoundToDecimals(value, 0);
                row.values[column] = QString::number(int(value));
                continue;
            }
            row.values[column] = QVXKinoraSummaryReport::NotComputedText();
            row.reasons[column] =
                QVXKinoraSummaryReport::NotComputedReasons(id, bodyLetters, restingLetters, exerciseLetters);
            // Ensures that a value marked as not computed has at least one reason, so PrintNotes
            // has something to say about it.
            if (row.reasons[column].empty())
                row.reasons[column].push_back(QStringLiteral("The test data it needs are missing."));
        }
        m_trendVisits.push_back(row);
    }
}

void QVXKinoraTrendReport::PrintFirstPage()
{
    // The offset 0 picks values 0 to 2 of a row. The page's variables therefore have to match the
    // first half of ROW_VARIABLES, in the same order.
    PrintPage(FIRST_PAGE_VARIABLES, 0);
}

void QVXKinoraTrendReport::PrintSecondPage()
{
    // Placing the first graph moved the page's top.
    ResetPageRect();
    // The offset 3 picks values 3 to 5, the second half of ROW_VARIABLES.
    PrintPage(SECOND_PAGE_VARIABLES, 3);
}

void QVXKinoraTrendReport::PrintPage(const int (&variables)[3], int firstValue)
{
    QVXReportRect box = m_page;
    m_context.ApplyMarginsWith(&box, MARGIN_LEFT, MARGIN_OTHER, MARGIN_OTHER, MARGIN_OTHER);
    m_context.DrawLogoHeader(&box, m_sources.patientFile);
    box.top = int(box.top + m_context.Scale(HEADER_GAP));
    // A quarter of the width, rounded down: 4810 / 12 gives 400, so a column is 1200 wide and 10
    // dots stay free on the right.
    const int column = 3 * (box.Width() / 12);
    // Captures the box by reference, so the cells follow its top as the rows move down.
    auto columnRect = [&](int index) {
        return QVXReportRect{box.left + index * column, box.top, box.left + (index + 1) * column, box.bottom};
    };

    QVXReportRect heading = columnRect(0);
    m_headingHeight = m_context.DrawText(QStringLiteral("Visit Date"), &heading, CENTRE, HEADING_FONT, BLACK);
    for (int index = 0; index < 3; ++index)
    {
        const QString name = VariableName(variables[index]);
        // A variable without a definition has no heading.
        if (name.isEmpty())
            continue;
        QVXReportRect cell = columnRect(index + 1);
        m_context.DrawText(name, &cell, CENTRE, HEADING_FONT, BLACK);
    }
    box.top += m_headingHeight;

    // Goes backwards, so the last visit of the file stands at the top of the table.
    for (auto row = m_trendVisits.rbegin(); row != m_trendVisits.rend(); ++row)
    {
        QVXReportRect date = columnRect(0);
        // The row is as tall as its tallest cell, so no two rows share a line.
        int height = m_context.DrawText(row->visitDate, &date, LEFT, ROW_FONT, BLACK);
        for (int index = 0; index < 3; ++index)
        {
            QVXReportRect cell = columnRect(index + 1);
            height = std::max(height, m_context.DrawText(row->values[size_t(firstValue + index)], &cell,
                                                         CENTRE, ROW_FONT, BLACK));
        }
        box.top += height;
    }
    // The notes move the top of the box further down, so the graph starts below them.
    PrintNotes(variables, firstValue, box);
    m_page = QVXReportRect{box.left, box.top, box.right, box.bottom};
    RenderGraph(variables);
    PlaceGraph();
}

void QVXKinoraTrendReport::PrintNotes(const int (&variables)[3], int firstValue, QVXReportRect& box)
{
    // In the table's order; a reason shared by several values is said once.
    for (auto row = m_trendVisits.rbegin(); row != m_trendVisits.rend(); ++row)
    {
        // A vector of pairs rather than a map, to keep the reasons in the order in which they
        // first appear.
        std::vector<std::pair<QString, QStringList>> notes;
        for (int index = 0; index < 3; ++index)
            for (const QString& reason : row->reasons[size_t(firstValue + index)])
            {
                auto note = std::find_if(notes.begin(), notes.end(),
                                         [&reason](const auto& made) { return made.first == reason; });
                if (note == notes.end())
                    note = notes.insert(notes.end(), {reason, QStringList()});
                note->second.push_back(VariableName(variables[index]));
            }
        for (const auto& [reason, names] : notes)
        {
            // Names A, B and C are joined as "A, B and C", two as "A and B". The list is not
            // empty, because a note gets its first name as soon as it is made.
            QString subject = names.size() > 1 ? names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                                     QStringLiteral(" and ") + names.back()
                                               : names.front();
            m_context.DrawParagraph(true, &box, true,
                                    row->visitDate + QStringLiteral(": ") + subject +
                                        QStringLiteral(" not computed: ") + reason,
                                    NOTE_FONT);
        }
    }
}

QString QVXKinoraTrendReport::VariableName(int variableId) const
{
    const int found = m_variables.FindVariable(variableId);
    if (found < 0)
        return QString();
    return QString::fromStdString(m_variables.GetItemAs(found)->GetUserName());
}

// Sets up and draws the graph control without placing it on paper, so it needs no print target.
void QVXKinoraTrendReport::RenderFirstGraph()
{
    RenderGraph(FIRST_PAGE_VARIABLES);
}

void QVXKinoraTrendReport::RenderSecondGraph()
{
    RenderGraph(SECOND_PAGE_VARIABLES);
}

// Sets the control's options and has it draw. It leaves them changed afterwards.
void QVXKinoraTrendReport::RenderGraph(const int (&variables)[3])
{
    if (m_trendGraph == nullptr)
        return;
    QVXTrendCtrl& graph = *m_trendGraph;
    const int seconds = KinoraSeconds(m_sources.settings);
    if (seconds == 0)
        graph.SetAverageType(KINORA_AVERAGE_BREATHS);
    else
    {
        graph.SetAverageType(KINORA_AVERAGE_TIME);
        graph.SetAverageX(short(seconds));
        graph.SetAverageY(short(seconds));
    }
    graph.SetFontSize(GRAPH_FONT_SIZE);
    graph.SetGraphType(QVXTrendModel::TrendLines);
    graph.SetVariable1(variables[0]);
    graph.SetVariable2(variables[1]);
    graph.SetVariable3(variables[2]);
    // A page has three variables, so the fourth slot is set to 0 rather than left with an earlier
    // choice.
    graph.SetVariable4(0);
    graph.SetPreFilter(true);
    graph.SetPostFilter(false);
    graph.SetChlgFilter(false);
    graph.SetSuppressScale(true);
    graph.SetProportionalDateSpacing(false);
    graph.Draw();
}

void QVXKinoraTrendReport::PlaceGraph()
{
    m_graphRect = m_page;
    m_graphRect.bottom -= m_headingHeight;
    // Rows that took the whole page leave no room for the graph.
    if (m_graphRect.Height() <= 0)
        return;
    if (m_trendGraph != nullptr)
    {
        QVXRenderTarget target;
        target.dotsPerInch = m_context.Target()->DotsPerInchX();
        target.verticalDotsPerInch = m_context.Target()->DotsPerInchY();
        QPainter& painter = m_context.Painter();
        // The control may change the painter's state while rendering; saving and restoring keeps
        // that away from the frame drawn next.
        painter.save();
        m_trendGraph->Render(
            painter, QRectF(m_graphRect.left, m_graphRect.top, m_graphRect.Width(), m_graphRect.Height()),
            target);
        painter.restore();
    }
    // Drawn after the graph, so the frame lies on top. Without a graph control an empty frame is
    // printed.
    m_context.DrawFrame(m_graphRect.left, m_graphRect.top, m_graphRect.right, m_graphRect.bottom, BLACK,
                        int(m_context.Scale(FRAME_WIDTH)));
    m_page.top += m_graphRect.Height();
}
