/*
 * Prints a spirometry report from top to bottom: header, optional comments, smoking history,
 * headings, spirometry rows, lung volume rows, notes and graphs. Each stage takes a block of three
 * columns with an empty column between blocks. PrintStageHeadings, PrintValueHeadings and
 * FillDataTypes each work out those columns for themselves, so a change to the layout has to be
 * made in all three or values end up under the wrong heading.
 */
#include "QVXCompleteSpirometryReport.h"

#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"

#include "QVXPFTestType.h"
#include "QVXVisit.h"

#include <iterator>

namespace
{
// Values fill columns 3 to 13: eleven of the fourteen, after three for the labels.
const int FIRST_VALUE_COLUMN = 3;
const int VALUE_COLUMNS = 11;
const int COLUMNS = 14;
const int STAGE_FONT = 9;    // bold 90
const int HEADING_FONT = 25; // bold underlined 90
// Smaller faces for the headings when the columns are too narrow for it.
const int NARROW_HEADING_FONTS[] = {24, 16}; // bold underlined 80, underlined 80
const int VALUE_HEADINGS[] = {IDS_RPT_ACTUAL, IDS_RPT_PRED, IDS_RPT_PCT_PRED, IDS_RPT_PCT_CHANGE};
const int ROW_FONT = 1;
const int CENTER = QVXReportPrintContext::FORMAT_CENTER;
} // namespace

QVXCompleteSpirometryReport::QVXCompleteSpirometryReport(const QVXReportSources& sources)
    : QVXPrintedReport(sources)
{
    SetColumns(FIRST_VALUE_COLUMN, VALUE_COLUMNS, COLUMNS);
}

void QVXCompleteSpirometryReport::Print(QVXReportsDlg* chooser)
{
    if (!StartReport(chooser))
    {
        // EndReport is called even when the start failed, so both ways out of Print pass through
        // it.
        EndReport();
        return;
    }
    LoadVariables({PF_TEST_TYPE_FVC, PF_TEST_TYPE_MVV, PF_TEST_TYPE_SVC});
    m_context.DrawLogoHeader(&m_layout, m_sources.patientFile);
    if (chooser->IsCommentsTicked())
        PrintComments();
    PrintSmokingHistory();
    PrintStageHeadings();
    PrintValueHeadings();
    if (m_visit != nullptr &&
        (m_visit->GetTestFlag(QVXVisit::FVLTest) != 0 || m_visit->GetTestFlag(QVXVisit::MVVTest) != 0))
    {
        NewLine();
        PrintLabelColumn(IDS_RPT_SPIROMETRY_HEADING, 0, ROW_FONT, QVXReportPrintContext::FORMAT_LEFT);
    }
    // Done once, ahead of both loops, since the spirometry and lung volume rows share the same
    // columns.
    FillDataTypes();
    for (int id : SPIROMETRY_VARIABLES)
    {
        SetCurrentVariableId(id);
        PrintPFVariableRows();
    }
    if (m_visit != nullptr && m_visit->GetTestFlag(QVXVisit::SVCTest) != 0)
    {
        NewLine();
        NewLine();
        // The heading is black whatever colour the rows above left behind.
        m_textColour = BLACK;
        PrintLabelColumn(IDS_RPT_LUNG_VOLUMES, 0, ROW_FONT, QVXReportPrintContext::FORMAT_LEFT);
    }
    for (int id : LUNG_VOLUME_VARIABLES)
    {
        SetCurrentVariableId(id);
        PrintPFVariableRows();
    }
    PrintPredictedNotes();
    NewLine();
    PrintGraphs();
    EndReport();
}

void QVXCompleteSpirometryReport::FillDataTypes()
{
    // Starts every column as empty, so the gaps at 6 and 10 and the columns of absent stages need
    // no entry of their own.
    m_pfDataTypes.assign(size_t(m_valueColumnCount), PF_DATA_TYPE_Empty);
    // Takes a column of the page and turns it into a slot: column 3 is slot 0, and column 13 is
    // slot 10, the last of eleven.
    auto put = [this](int column, PF_DATA_TYPE type)
    { m_pfDataTypes[size_t(column - m_firstValueColumn)] = type; };
    put(3, PF_DATA_TYPE_Pre);
    put(4, PF_DATA_TYPE_Pred);
    put(5, PF_DATA_TYPE_PrePctPred);
    if (m_secondStage)
    {
        put(7, PF_DATA_TYPE_Chlg);
        put(8, PF_DATA_TYPE_ChlgPctPred);
        put(9, PF_DATA_TYPE_ChlgPctChange);
    }
    if (m_thirdStage)
    {
        // Without a second stage the third moves left into its place, using columns 7 to 9 instead
        // of 11 to 13.
        const int first = m_secondStage ? 11 : 7;
        put(first, PF_DATA_TYPE_Post);
        put(first + 1, PF_DATA_TYPE_PostPctPred);
        put(first + 2, PF_DATA_TYPE_PostPctChange);
    }
}

void QVXCompleteSpirometryReport::PrintStageHeadings()
{
    NewLine();
    // The name goes over the middle of its block: column 4 for 3 to 5, 8 for 7 to 9, 12 for 11 to
    // 13.
    PrintColumnText(QString::fromStdString(m_stageNames[0]), 4, STAGE_FONT, CENTER);
    if (m_secondStage)
        PrintColumnText(QString::fromStdString(m_stageNames[1]), 8, STAGE_FONT, CENTER);
    if (m_thirdStage)
        PrintColumnText(QString::fromStdString(m_stageNames[2]), m_secondStage ? 12 : 8, STAGE_FONT, CENTER);
}

int QVXCompleteSpirometryReport::ValueHeadingFont()
{
    // Headings centred in neighbouring columns keep at least a blank between
    // them when none is wider than its column less a blank.
    const auto fits = [this](int font)
    {
        // With a column 60 wide and a blank of 4, a heading of 56 fits and one of 57 does not.
        const int room = m_columnWidth - m_context.TextWidth(QStringLiteral(" "), font);
        for (int id : VALUE_HEADINGS)
            if (m_context.TextWidth(QString::fromStdString(QVXReportLoadString(id)), font) > room)
                return false;
        return true;
    };
    if (fits(HEADING_FONT))
        return HEADING_FONT;
    for (int font : NARROW_HEADING_FONTS)
        if (fits(font))
            return font;
    // When no font fits, the last one tried is used all the same, and headings may then touch.
    return NARROW_HEADING_FONTS[std::size(NARROW_HEADING_FONTS) - 1];
}

void QVXCompleteSpirometryReport::PrintValueHeadings()
{
    NewLine();
    const int headingFont = ValueHeadingFont();
    PrintLabelColumn(IDS_RPT_ACTUAL, 3, headingFont, CENTER);
    PrintLabelColumn(IDS_RPT_PRED, 4, headingFont, CENTER);
    PrintLabelColumn(IDS_RPT_PCT_PRED, 5, headingFont, CENTER);
    // Later stages have no predicted column, as that value stands once in the first block; they
    // show the change instead.
    if (m_secondStage)
    {
        PrintLabelColumn(IDS_RPT_ACTUAL, 7, headingFont, CENTER);
        PrintLabelColumn(IDS_RPT_PCT_PRED, 8, headingFont, CENTER);
        PrintLabelColumn(IDS_RPT_PCT_CHANGE, 9, headingFont, CENTER);
    }
    if (m_thirdStage)
    {
        const int first = m_secondStage ? 11 : 7;
        PrintLabelColumn(IDS_RPT_ACTUAL, first, headingFont, CENTER);
        PrintLabelColumn(IDS_RPT_PCT_PRED, first + 1, headingFont, CENTER);
        PrintLabelColumn(IDS_RPT_PCT_CHANGE, first + 2, headingFont, CENTER);
    }
}

void QVXCompleteSpirometryReport::PrintGraphs()
{
    PrintGraphPair(true);
}
