/*
 * Prints a visit's results into a grid of equal columns on a report page, working downwards from
 * one print position, the top of m_layout. StartReport has to succeed before the print routines
 * are of use, since it attaches the context and measures the line height and the columns they
 * share. Cell texts stay on the current line until NewLine moves on. Formatting and drawing are
 * linked through m_textColour: a format call sets it and the next draw uses it. Values missing for
 * want of a predicted value leave a reason behind, which PrintPredictedNotes prints later.
 */
#include "QVXPrintedReport.h"

#include "CStravoApp.h"
#include "QVXReportGraph.h"
#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXDateTime.h"
#include "QVXGlobalHelpers.h"
#include "QVXPFEffort.h"
#include "QVXPFProtocol.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// Operating mode in which every value but a ratio prints with 1 decimal.
const int PRIMARY_CARE_MODE = 0;
const int SMOKING_FONT = 1;
const int ROW_FONT = 1;
const double GRAPH_FRAME_WIDTH = 3.0; // 1/600 inch
// Compared with the visit's tobacco ID; with a code other than these three PrintSmokingHistory
// prints nothing.
const uint8_t CIGARETTE = 2;
const uint8_t CIGAR = 3;
const uint8_t PIPE = 4;

QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

QString TobaccoText(uint8_t product)
{
    switch (product)
    {
    case CIGARETTE:
        return QStringLiteral("Cigarette");
    case CIGAR:
        return QStringLiteral("Cigar");
    case PIPE:
        return QStringLiteral("Pipe");
    default:
        return QString();
    }
}

QString OneDecimal(double value)
{
    RoundToDecimals(value, 1);
    return QString::fromStdString(FormatLocaleDecimal(1, value, false));
}

// The types listed here print as whole numbers in FormatPFValue, whatever decimals the variable
// has.
bool IsPercentType(PF_DATA_TYPE type)
{
    return type == PF_DATA_TYPE_PrePctPred || type == PF_DATA_TYPE_ChlgPctPred ||
           type == PF_DATA_TYPE_ChlgPctChange || type == PF_DATA_TYPE_PostPctPred ||
           type == PF_DATA_TYPE_PostPctChange;
}
} // namespace

QString QVXReportVisitDateTime(const QVXVisit& visit)
{
    bool valid = false;
    QVXDateTime when(visit.GetVisitDateTime(), valid);
    std::string text;
    if (valid)
        when.FormatDateTime(text, false);
    return QString::fromStdString(text);
}

bool QVXReportVisitHoldsExercise(const QVXVisit& visit)
{
    return visit.GetTestFlag(QVXVisit::TreadmillTest) != 0 || visit.GetTestFlag(QVXVisit::BikeTest) != 0;
}

bool QVXReportVisitHoldsResting(const QVXVisit& visit)
{
    return QVXReportVisitHoldsExercise(visit) || visit.GetTestFlag(QVXVisit::NKTStandardTest) != 0 ||
           visit.GetTestFlag(QVXVisit::NKTCanopyTest) != 0 || visit.GetTestFlag(QVXVisit::NKTVentTest) != 0;
}

// Borrows the application's own objects, so the pointers hold only while the application object
// lives.
QVXReportSources QVXReportSources::Application()
{
    QVXReportSources sources;
    CStravoApp* application = CStravoApp::GetApp();
    if (application == nullptr)
        return sources;
    sources.patientFile = &application->GetPatientFile();
    sources.dataStore = &application->GetDataStore();
    sources.settings = &application->GetSettings();
    sources.protocol = &application->GetDefaultProtocol();
    return sources;
}

// Looks the current visit up afresh on each call. Null without a patient file or when the current
// index lies outside the collection, such as -1, or 2 with two visits.
QVXVisit* QVXReportSources::Visit() const
{
    if (patientFile == nullptr)
        return nullptr;
    QVXVisitsCollection& visits = patientFile->GetVisits();
    int index = visits.GetCurrentIndex();
    if (index < 0 || index >= visits.GetCount())
        return nullptr;
    return visits.GetItemAs(index);
}

// The visit is looked up once, here. A later change of the current visit in the patient file does
// not reach this report.
QVXPrintedReport::QVXPrintedReport(const QVXReportSources& sources)
    : m_sources(sources), m_visit(sources.Visit())
{
    m_context.SetSettings(sources.settings);
}

QVXPrintedReport::~QVXPrintedReport() = default;

void QVXPrintedReport::SetColumns(int firstValueColumn, int valueColumnCount, int columnCount)
{
    m_firstValueColumn = firstValueColumn;
    m_valueColumnCount = valueColumnCount;
    // At least one column, because StartReport divides the layout width by this count.
    m_columnCount = std::max(1, columnCount);
}

// The challenge stages are detected before the chooser is checked, so the stage flags are set even
// when this returns false for want of a chooser.
bool QVXPrintedReport::StartReport(QVXReportsDlg* chooser)
{
    m_chooser = chooser;
    m_context.SetOwner(chooser);
    DetectChallengeStages();
    if (chooser == nullptr)
        return false;
    std::unique_ptr<QVXPrintTarget> target = chooser->OpenReportTarget();
    if (!target || !m_context.Attach(std::move(target), DOCUMENT_NAME))
        return false;

    // Text can be measured only once the context has its target. This is a starting value: later
    // draws replace it with the height they return.
    m_lineHeight = m_context.TextHeight(QStringLiteral("AAA"), 0);
    // The layout begins as the whole printable area and then has the margins applied. The column
    // positions below depend on it, so they come last.
    QSize printable = m_context.Target()->PrintableDots();
    m_layout = QVXReportRect{0, 0, printable.width(), printable.height()};
    m_context.ApplyMargins(&m_layout);

    m_columnPositions.assign(size_t(m_columnCount), 0);
    // Every entry is reset here, so a report has to fill in its column types after this call;
    // earlier ones are lost.
    m_pfDataTypes.assign(size_t(m_valueColumnCount), PF_DATA_TYPE(0));
    // Integer division leaves the remainder unused at the right: 1000 dots in 16 columns give 62
    // each, with 8 left over.
    m_columnWidth = m_layout.Width() / m_columnCount;
    for (int column = 0; column < m_columnCount; ++column)
        m_columnPositions[size_t(column)] = m_layout.left + column * m_columnWidth;
    return true;
}

void QVXPrintedReport::EndReport()
{
    m_context.Release();
}

// A column outside the grid falls back to the left edge of the layout. Before StartReport the
// positions are empty, so that holds for any column.
int QVXPrintedReport::ColumnX(int column) const
{
    if (column < 0 || column >= int(m_columnPositions.size()))
        return m_layout.left;
    return m_columnPositions[size_t(column)];
}

// Draws in a box one column wide and one line high at the print position, without moving it, so
// several calls fill one row. The returned height becomes the step of the next NewLine; an empty
// text leaves that step as it was.
void QVXPrintedReport::PrintColumnText(const QString& text, int column, int fontCode, int format)
{
    if (text.isEmpty() || !m_context.IsAttached())
        return;
    int left = ColumnX(column);
    QVXReportRect box{left, m_layout.top, left + m_columnWidth, m_layout.top + m_lineHeight};
    m_lineHeight = m_context.DrawText(text, &box, format, fontCode, m_textColour);
}

void QVXPrintedReport::PrintLabelColumn(int stringId, int column, int fontCode, int format)
{
    PrintColumnText(Text(stringId), column, fontCode, format);
}

// Finds out whether the second and third protocol stages took place. Efforts are the evidence when
// the visit has more than two, otherwise the visit log is. Both flags stay false unless the
// protocol has exactly three stages.
void QVXPrintedReport::DetectChallengeStages()
{
    m_secondStage = false;
    m_thirdStage = false;
    if (m_visit == nullptr || m_sources.protocol == nullptr)
        return;
    const auto& stages = m_sources.protocol->GetStages().GetItems();
    if (stages.size() != 3)
        return;
    for (size_t stage = 0; stage < 3; ++stage)
        m_stageNames[stage] = stages[stage].GetLabel();

    const QVXFVCEffortsCollection& efforts = m_visit->GetFVCEfforts();
    if (efforts.GetCount() > 2)
    {
        for (int index = 0; index < efforts.GetCount(); ++index)
        {
            const QVXPFEffort* effort = efforts.GetItemAs(index);
            // Only efforts flagged as artificial tell of a stage; the others are passed over
            // whatever their type.
            if (effort == nullptr || effort->GetEffortArtificial() == 0)
                continue;
            if (effort->GetEffortTypeID() == QVXPFEffort::KindChallenge)
                m_secondStage = true;
            else if (effort->GetEffortTypeID() == QVXPFEffort::KindPost)
                m_thirdStage = true;
        }
        // With more than two efforts the log is not consulted, even if no stage was found among
        // them.
        return;
    }
    for (const QVXVisitLogEntry& entry : m_visit->GetVisitLog().GetItems())
    {
        if (entry.GetType() != QVXVisitLogEntry::ProtocolStageStarted)
            continue;
        // The log text must equal the stage's label exactly. The two tests are independent, so if
        // both stages had the same label, one entry would set both flags.
        if (entry.GetText() == m_stageNames[1])
            m_secondStage = true;
        if (entry.GetText() == m_stageNames[2])
            m_thirdStage = true;
    }
}

// Prints one row, for the variable set by SetCurrentVariableId: its name and unit in column 0,
// then one value for each entry of m_pfDataTypes. A variable absent from m_variables prints
// nothing.
void QVXPrintedReport::PrintPFVariableRows()
{
    int index = m_variables.FindVariable(m_currentVariableId);
    if (index < 0 || m_visit == nullptr)
        return;
    const QVXVariable* variable = m_variables.GetItemAs(index);
    m_textColour = BLACK;
    PF_TEST_TYPE test = PF_TEST_TYPE(variable->GetTestType());
    double pre =
        m_visit->GetPFValue(test, variable->GetVariableId(), PF_DATA_TYPE_Pre, variable->Get95Percent());
    double post =
        m_visit->GetPFValue(test, variable->GetVariableId(), PF_DATA_TYPE_Post, variable->Get95Percent());
    // Tested before NewLine, so a variable with neither a pre nor a post value leaves no gap in
    // the table.
    if (pre == 0.0 && post == 0.0)
        return;
    NewLine();
    QString label = QString::fromStdString(variable->GetUserName() + " (" + variable->GetUnitsText() + ")");
    PrintColumnText(label, 0, ROW_FONT, QVXReportPrintContext::FORMAT_LEFT);
    for (int column = 0; column < m_valueColumnCount; ++column)
    {
        // The value has to be formatted before it is drawn: formatting picks the red or black that
        // PrintColumnText then uses.
        QString value = FormatPFValue(variable, m_pfDataTypes[size_t(column)]);
        PrintColumnText(value, m_firstValueColumn + column, ROW_FONT, QVXReportPrintContext::FORMAT_CENTER);
    }
}

QString QVXPrintedReport::FormatPFValue(const QVXVariable* variable, PF_DATA_TYPE type)
{
    if (type == PF_DATA_TYPE_Empty || variable == nullptr || m_visit == nullptr)
        return QString();
    PF_TEST_TYPE test = PF_TEST_TYPE(variable->GetTestType());
    double value = m_visit->GetPFValue(test, variable->GetVariableId(), type, variable->Get95Percent());
    // A stored 0 counts as missing. It prints either the mark with a reason kept for the notes, or
    // a single space when there is no reason to give.
    if (value == 0.0)
    {
        // The reasons are worked out at the first missing value and reused for the rest of the
        // report.
        if (!m_predictedReasonsComputed)
        {
            const QVXPatient* patient =
                m_sources.patientFile != nullptr ? &m_sources.patientFile->GetPatient() : nullptr;
            m_predictedReasons.Compute(m_sources.dataStore, m_sources.settings, patient, m_visit);
            m_predictedReasonsComputed = true;
        }
        const std::string reason = m_predictedReasons.MissingReason(*m_visit, test, variable->GetVariableId(),
                                                                    variable->Get95Percent(), type);
        if (reason.empty())
            return QStringLiteral(" ");
        QVXPFPredictedReasons::AddOnce(m_predictedNotes, reason);
        m_textColour = BLACK;
        return QString::fromLatin1(QVXPFPredictedReasons::Mark);
    }
    int decimals = variable->GetDecimals();
    // Percentages come first and print whole, so 87.6 becomes 88 in any mode. In primary-care mode
    // a display value of 3.456 prints as 3.5, while a ratio keeps the variable's own decimals.
    if (IsPercentType(type))
        decimals = 0;
    else if (m_sources.settings != nullptr &&
             m_sources.settings->General.nOperatingMode == PRIMARY_CARE_MODE && !variable->GetRatio())
        decimals = 1;
    double display = variable->ToDisplayUnits(value);
    RoundToDecimals(display, decimals);
    if (display == 0.0)
        display = 0.0; // a small negative change prints as 0, not -0
    QString text = QString::fromStdString(FormatLocaleDecimal(decimals, display, false));
    // The range test goes by variable and type, not by the rounded text. An outlier gets both a
    // star and red, so it still shows on a black-and-white print.
    if (m_visit->IsOutsideNormalRange(variable, type))
    {
        text += QLatin1Char('*');
        m_textColour = RED;
    }
    else
        m_textColour = BLACK;
    return text;
}

namespace
{
// Exercise data types: the empty column, the predicted summary and the
// percent summaries, which print whole numbers and no times.
const int GX_EMPTY_COLUMN = 10200;
const int GX_PREDICTED = 10201;
const int GX_FIRST_WHOLE = 10208;
const int GX_LAST_WHOLE = 10215;
// Time variables, printed as minutes and seconds; and the two variables
// that print only where times do.
bool IsTimeVariable(int id)
{
    return id == 1197 || id == 3021;
}
bool IsTimeOnlyVariable(int id)
{
    return id == 1195 || id == 3022;
}
// Loads whose 0 is a value, not a blank.
bool ZeroIsAValue(int id)
{
    return id == 1070 || id == 1072 || id == 1073 || id == 1132;
}
} // namespace

// The empty column is blank only for summaries. With a breath number the value comes from that
// breath, yet dataType still decides the decimals and whether times print.
QString QVXPrintedReport::FormatGXValue(const QVXVariable* variable, int dataType, int breath)
{
    if ((dataType == GX_EMPTY_COLUMN && breath == -1) || variable == nullptr)
        return QString();
    const bool whole = dataType >= GX_FIRST_WHOLE && dataType <= GX_LAST_WHOLE;
    const int decimals = whole ? 0 : variable->GetDecimals();
    // The predicted summary keeps the variable's decimals but prints no times; the whole-number
    // summaries drop both.
    const bool formatTimes = !whole && dataType != GX_PREDICTED;
    const int id = variable->GetVariableId();
    const double value =
        breath == -1 ? m_derived.GetSummaryValue(id, dataType) : m_derived.GetBreathValue(breath, id, false);
    return FormatGXNumber(variable, value, decimals, formatTimes);
}

QString QVXPrintedReport::FormatGXNumber(const QVXVariable* variable, double value, int decimals,
                                         bool formatTimes)
{
    if (variable == nullptr)
        return QString();
    // A value that could not be computed prints as a blank, never as a number.
    if (value >= QVXGXDerivedData::EMPTY || std::isnan(value))
        return QStringLiteral(" ");
    const int id = variable->GetVariableId();
    // Times are handled before unit conversion and the zero test, so a time of 0 prints as 0:00
    // and not as a blank.
    if (IsTimeVariable(id))
    {
        if (!formatTimes)
            return QString();
        m_textColour = BLACK;
        // The value is in minutes. 5.999 gives 5 minutes and 59.94 seconds, which round to 60; the
        // carry below turns that into 6:00 instead of 5:60.
        int minutes = int(value);
        double seconds = (value - minutes) * 60.0;
        RoundToDecimals(seconds, 0);
        if (int(seconds) == 60)
        {
            seconds = 0;
            ++minutes;
        }
        return QString::asprintf("%d:%02d", minutes, int(seconds));
    }
    value = variable->ToDisplayUnits(value);
    RoundToDecimals(value, decimals);
    // Tested after rounding, so 0.04 with one decimal is blank too, except for the loads whose 0
    // is a value.
    if (value == 0.0 && !ZeroIsAValue(id))
        return QStringLiteral(" ");
    m_textColour = BLACK;
    if (IsTimeOnlyVariable(id) && !formatTimes)
        return QString();
    if (value == 0.0)
        value = 0.0; // no "-0"
    return QString::fromStdString(FormatLocaleDecimal(decimals, value, false));
}

void QVXPrintedReport::PrintSmokingHistory()
{
    if (m_visit == nullptr || !m_context.IsAttached())
        return;
    const uint8_t product = m_visit->GetTobaccoID();
    if (product != CIGARETTE && product != CIGAR && product != PIPE)
        return;
    auto pair = [this](int labelId, const QString& value, int left, int right)
    {
        QVXReportRect box{left, m_layout.top, right, m_layout.top + m_lineHeight};
        m_lineHeight = m_context.DrawText(Text(labelId) + QStringLiteral("  ") + value, &box,
                                          QVXReportPrintContext::FORMAT_LEFT, SMOKING_FONT, m_textColour);
    };
    // Right edge of the last field, counted from column 0 by the number of value columns.
    const int valuesRight = ColumnX(0) + m_valueColumnCount * m_columnWidth;
    // Each field prints only if the grid has the columns it is placed by, since ColumnX would send
    // a missing one back to the left edge. The line is started here once; the wider limits below
    // imply this one.
    if (m_columnCount > 5)
    {
        NewLine();
        pair(IDS_RPT_TOBACCO_PRODUCT, TobaccoText(product), ColumnX(0), ColumnX(5));
    }
    if (m_columnCount > 8)
        pair(IDS_RPT_YEARS_SMOKED, OneDecimal(m_visit->GetYearsSmoke()), ColumnX(5), ColumnX(8));
    // Packs per day applies to cigarettes only. For the other products the years since quitting
    // move left into its place.
    if (product == CIGARETTE)
    {
        if (m_columnCount > 11)
            pair(IDS_RPT_PACKS_PER_DAY, OneDecimal(m_visit->GetPackaDay()), ColumnX(8), ColumnX(11));
        if (m_columnCount > 13)
            pair(IDS_RPT_YEARS_QUIT, OneDecimal(m_visit->GetQuitYears()), ColumnX(11), valuesRight);
    }
    else if (m_columnCount > 11)
        pair(IDS_RPT_YEARS_QUIT, OneDecimal(m_visit->GetQuitYears()), ColumnX(8), valuesRight);
    NewLine();
}

// Prints label and reason on a line of their own; the closing NewLine leaves the print position
// below it. An empty reason takes no space.
void QVXPrintedReport::PrintReasonForTest()
{
    if (m_visit == nullptr || !m_context.IsAttached())
        return;
    const std::string reason = m_visit->GetVisitAuxData(REASON_FOR_TEST_AUX);
    if (reason.empty())
        return;
    NewLine();
    QVXReportRect box{ColumnX(0), m_layout.top, ColumnX(0) + m_valueColumnCount * m_columnWidth,
                      m_layout.top + m_lineHeight};
    m_lineHeight = m_context.DrawText(Text(IDS_RPT_REASON_FOR_TEST) + QStringLiteral("  ") +
                                          QString::fromStdString(reason),
                                      &box, QVXReportPrintContext::FORMAT_LEFT, ROW_FONT, m_textColour);
    NewLine();
}

void QVXPrintedReport::PrintComments()
{
    // Checked before the heading, so a visit without comments prints no heading on its own.
    if (m_visit == nullptr || m_visit->GetPostComm().empty() || !m_context.IsAttached())
        return;
    NewLine();
    QVXReportRect box{ColumnX(0), m_layout.top, ColumnX(0) + m_valueColumnCount * m_columnWidth,
                      m_layout.top + m_lineHeight};
    m_lineHeight = m_context.DrawText(Text(IDS_RPT_COMMENTS), &box, QVXReportPrintContext::FORMAT_LEFT,
                                      ROW_FONT, m_textColour);
    NewLine();
    m_context.DrawParagraph(true, &m_layout, true, QString::fromStdString(m_visit->GetPostComm()), ROW_FONT);
}

void QVXPrintedReport::PrintPredictedNotes()
{
    // Without an attached context the notes stay in the list, as they are cleared only after
    // printing.
    if (m_predictedNotes.empty() || !m_context.IsAttached())
        return;
    NewLine();
    m_textColour = BLACK;
    for (const std::string& reason : m_predictedNotes)
        m_context.DrawParagraph(true, &m_layout, true,
                                QString::fromStdString(QVXPFPredictedReasons::Note(reason)), ROW_FONT);
    m_predictedNotes.clear();
}

// The print position moves down one line before the visit is checked, so that line is used up even
// without a visit.
void QVXPrintedReport::PrintInterpretation(bool draw)
{
    NewLine();
    m_textColour = BLACK;
    if (m_visit == nullptr)
        return;
    m_context.DrawParagraph(draw, &m_layout, true, QString::fromStdString(m_visit->GetPFConsult()), ROW_FONT);
}

bool QVXPrintedReport::LoadVariables(std::initializer_list<int> testTypes)
{
    m_variables.Clear();
    if (m_sources.dataStore == nullptr)
        return false;
    for (int testType : testTypes)
    {
        // Each test type loads into a collection of its own and is appended, so m_variables
        // gathers the types in list order. One failed load discards those already gathered.
        QVXVariablesCollection loaded;
        loaded.SetTestType(testType);
        if (m_sources.dataStore->Load(&loaded, 1) != DS_LOAD_SUCCESS)
        {
            m_variables.Clear();
            return false;
        }
        for (const QVXVariable& variable : loaded.GetItems())
            m_variables.Append(variable);
    }
    return true;
}

namespace
{
// The height a graph draws on in a box, from a picture of it: what is not
// white, from its first row to its last. The picture is drawn at a quarter
// of the resolution, in a quarter of the box: the graph lays out alike.
int DrawnHeight(QVXReportGraph& graph, const QVXReportRect& box, double dotsPerInch)
{
    constexpr int REDUCTION = 4;
    // Most of the picture is blank: its pixels skip the grey sum.
    constexpr QRgb WHITE_PIXEL = 0xFFFFFFFFu;
    const QRectF reduced(0, 0, std::max(1, box.Width() / REDUCTION), std::max(1, box.Height() / REDUCTION));
    // Painted in RGB32, the raster engine's own format: a grey image goes
    // through its slow generic path.
    QImage picture(int(reduced.width()), int(reduced.height()), QImage::Format_RGB32);
    // Qt takes the resolution in dots per metre: 600 dpi is reduced to 150, and 150 / 0.0254
    // rounds to 5906.
    const int dotsPerMetre = int(std::lround(dotsPerInch / REDUCTION / 0.0254));
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    graph.Render(painter, reduced, dotsPerInch / REDUCTION);
    painter.end();
    // The chart's own border runs along the box's edges: only what lies
    // inside it counts.
    const int border = std::max(1, picture.width() / 100);
    const int width = picture.width() - 2 * border;
    // Rows of the picture, not of the box; -1 until something drawn is found.
    int first = -1;
    int last = -1;
    for (int row = border; row < picture.height() - border && width > 0; ++row)
    {
        const auto* pixels = reinterpret_cast<const QRgb*>(picture.constScanLine(row)) + border;
        // Pixels of grey 250 and above count as blank, so near-white shades do not stretch the
        // height.
        if (std::any_of(pixels, pixels + width,
                        [](QRgb pixel) { return pixel != WHITE_PIXEL && qGray(pixel) < 250; }))
        {
            first = first < 0 ? row : first;
            last = row;
        }
    }
    // An empty picture gives no height to go by, so the graph keeps the whole box.
    if (first < 0)
        return box.Height();
    // Back to printer dots with the border added on both sides: rows 20 to 219 with a border of 5
    // give (200 + 10) * 4 = 840, never more than the box.
    return std::min(box.Height(), (last + 1 - first + 2 * border) * REDUCTION);
}
} // namespace

// Works in two passes: the first measures both graphs to find a common frame height, the second
// draws them. The graph belongs to the chooser, and the filters, legend and graph type set here
// stay set afterwards.
void QVXPrintedReport::PrintGraphPair(bool setFilters)
{
    if (m_chooser == nullptr || !m_context.IsAttached())
        return;
    QVXReportGraph& graph = m_chooser->SpirometryGraph();
    if (setFilters)
    {
        // Starts from the current filters, so those not named here, such as the predicted one,
        // stay as they are.
        QVXEffortFilters filters = graph.Filters();
        filters.AllSelectedFilter = false;
        filters.PreFilter = true;
        filters.PostFilter = true;
        filters.ChlgFilter = true;
        graph.SetFilters(filters);
        graph.SetShowLegend(true);
    }
    // The frames keep clear of the table's last row, and hug the graphs:
    // the loops keep their data aspect, so a frame taller than a graph needs
    // would leave it small in white space.
    const int half = m_layout.Width() / 2;
    const int top = m_layout.top + m_lineHeight / 2;
    const int lowest = m_layout.bottom - m_lineHeight;
    // No room below the table: nothing is drawn and the print position stays.
    if (lowest <= top)
        return;
    const double dpi = m_context.Target()->DotsPerInchX();
    const int graphTypes[2] = {QVXFVCChartData::FlowVolumeOverlay, QVXFVCChartData::VolumeTimeOverlay};
    int needed = 0;
    for (int side = 0; side < 2; ++side)
    {
        graph.SetGraphType(graphTypes[side]);
        const int left = m_layout.left + side * half;
        // The taller graph decides, so both frames end at the same height.
        needed = std::max(needed, DrawnHeight(graph, {left, top, left + half, lowest}, dpi));
    }
    // One line is added to spare. With top 1000, needed 1800 and a line of 100 the frames end at
    // 2900, or at lowest if that comes first.
    const int bottom = std::min(lowest, top + needed + m_lineHeight);
    const int frameWidth = int(m_context.Scale(GRAPH_FRAME_WIDTH));
    // The right box runs to the layout's edge, so an odd width loses no dot: 1001 splits into 500
    // and 501.
    const QVXReportRect halves[2] = {{m_layout.left, top, m_layout.left + half, bottom},
                                     {m_layout.left + half, top, m_layout.right, bottom}};
    for (int side = 0; side < 2; ++side)
    {
        const QVXReportRect& box = halves[side];
        graph.SetGraphType(graphTypes[side]);
        QPainter& painter = m_context.Painter();
        // Keeps painter settings changed by the graph from affecting the frame and later text.
        painter.save();
        graph.Render(painter, QRectF(box.left, box.top, box.Width(), box.Height()), dpi);
        painter.restore();
        m_context.DrawFrame(box.left, box.top, box.right, box.bottom, BLACK, frameWidth);
    }
    // Whatever prints next starts at the lower edge of the frames.
    m_layout.top = bottom;
}
