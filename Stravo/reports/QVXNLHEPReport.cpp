/*
 * Prints a one-page spirometry report on top of QVXPrintedReport. Print drives the whole sequence:
 * it decides once whether both efforts are well graded, then writes the header, headings, value
 * rows, notes, interpretation and graphs from top to bottom. The headings and the two Fill methods
 * work on the same column numbers and the same stage and grade flags, so a change to one needs the
 * matching change in the other.
 */
#include "QVXNLHEPReport.h"

#include "QVXPrimaryCareInterpretation.h"
#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"

#include "QVXFVCEffortsCollection.h"
#include "QVXPFTestType.h"
#include "QVXVisit.h"

namespace
{
// Value columns run from 3 to 9: 3 + 7 = 10 columns, with 0 to 2 left of them.
const int FIRST_VALUE_COLUMN = 3;
const int VALUE_COLUMNS = 7;
const int COLUMNS = 10;
const int STAGE_FONT = 9;
const int HEADING_FONT = 25;
const int CENTER = QVXReportPrintContext::FORMAT_CENTER;

// Only the lower-case letters of the older code set count as good.
bool IsGoodGrade(const QVXFVCEffortsCollection& efforts, const QVXPFEffort* effort)
{
    // The grade is taken as StageGrade returns it, not through GradeText, whose upper-casing would
    // make these searches fail.
    const std::string grade = QVXPrimaryCareInterpretation::StageGrade(efforts, effort);
    return grade.find('a') != std::string::npos || grade.find('b') != std::string::npos ||
           grade.find('c') != std::string::npos;
}
} // namespace

QVXNLHEPReport::QVXNLHEPReport(const QVXReportSources& sources) : QVXPrintedReport(sources)
{
    SetColumns(FIRST_VALUE_COLUMN, VALUE_COLUMNS, COLUMNS);
}

bool QVXNLHEPReport::HasGoodQCGrades()
{
    if (m_visit == nullptr)
        return false;
    QVXFVCEffortsCollection& efforts = m_visit->GetFVCEfforts();
    // A missing effort has an empty grade and so counts as not good.
    return IsGoodGrade(efforts, efforts.GetKind2Effort()) && IsGoodGrade(efforts, efforts.GetKind3Effort());
}

void QVXNLHEPReport::Print(QVXReportsDlg* chooser)
{
    if (!StartReport(chooser))
    {
        EndReport();
        return;
    }
    // Must precede the headings and FillVolumeDataTypes, which both read the flag to decide on
    // column 9.
    m_goodQCGrades = HasGoodQCGrades();
    LoadVariables({PF_TEST_TYPE_FVC});
    m_context.DrawNlhepHeader(&m_layout, m_sources.patientFile);
    NewLine();
    PrintStageHeadings();
    PrintValueHeadings();
    NewLine();
    FillVolumeDataTypes();
    for (int id : {FEV6, FEV1})
    {
        // The row printer takes no argument, so the variable is set before each call; the data
        // types filled above serve both volumes.
        SetCurrentVariableId(id);
        PrintPFVariableRows();
    }
    FillRatioDataTypes();
    SetCurrentVariableId(FEV1FEV6);
    PrintPFVariableRows();
    PrintPredictedNotes();
    NewLine();
    PrintInterpretation(true);
    NewLine();
    PrintGraphs();
    EndReport();
}

// Assigns a data type to each value column of the volume rows. Columns are given as page columns
// and shifted to vector positions, so column 7 lands at 7 - 3 = 4. Column 6 stays empty as a gap
// between the two stages.
void QVXNLHEPReport::FillVolumeDataTypes()
{
    m_pfDataTypes.assign(size_t(m_valueColumnCount), PF_DATA_TYPE_Empty);
    auto put = [this](int column, PF_DATA_TYPE type)
    { m_pfDataTypes[size_t(column - m_firstValueColumn)] = type; };
    put(3, PF_DATA_TYPE_Pre);
    put(4, PF_DATA_TYPE_Pred);
    put(5, PF_DATA_TYPE_PrePctPred);
    if (m_thirdStage)
    {
        put(7, PF_DATA_TYPE_Post);
        put(8, PF_DATA_TYPE_PostPctPred);
        if (m_goodQCGrades)
            put(9, PF_DATA_TYPE_PostPctChange);
    }
}

// The ratio row replaces the volume layout and shows no percentages or change: columns 5, 8 and 9
// stay empty, while the measured and predicted values keep columns 3, 4 and 7.
void QVXNLHEPReport::FillRatioDataTypes()
{
    m_pfDataTypes.assign(size_t(m_valueColumnCount), PF_DATA_TYPE_Empty);
    m_pfDataTypes[0] = PF_DATA_TYPE_Pre;
    m_pfDataTypes[1] = PF_DATA_TYPE_Pred;
    if (m_thirdStage)
        m_pfDataTypes[size_t(7 - m_firstValueColumn)] = PF_DATA_TYPE_Post;
}

void QVXNLHEPReport::PrintStageHeadings()
{
    NewLine();
    // Column 4 is the middle of 3 to 5, and column 8 below is the middle of 7 to 9, so each name
    // is centred over its stage's values.
    PrintColumnText(QString::fromStdString(m_stageNames[0]), 4, STAGE_FONT, CENTER);
    if (m_thirdStage)
        PrintColumnText(QString::fromStdString(m_stageNames[2]), 8, STAGE_FONT, CENTER);
}

void QVXNLHEPReport::PrintValueHeadings()
{
    NewLine();
    PrintLabelColumn(IDS_RPT_ACTUAL, 3, HEADING_FONT, CENTER);
    PrintLabelColumn(IDS_RPT_PRED, 4, HEADING_FONT, CENTER);
    PrintLabelColumn(IDS_RPT_PCT_PRED, 5, HEADING_FONT, CENTER);
    if (m_thirdStage)
    {
        PrintLabelColumn(IDS_RPT_ACTUAL, 7, HEADING_FONT, CENTER);
        PrintLabelColumn(IDS_RPT_PCT_PRED, 8, HEADING_FONT, CENTER);
        // Same condition as in FillVolumeDataTypes, so the change heading appears only with its
        // values.
        if (m_goodQCGrades)
            PrintLabelColumn(IDS_RPT_PCT_CHANGE, 9, HEADING_FONT, CENTER);
    }
}

void QVXNLHEPReport::PrintGraphs()
{
    PrintGraphPair(false);
}
