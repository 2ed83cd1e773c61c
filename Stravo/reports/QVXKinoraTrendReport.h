#pragma once

#include "QVXPrintedReport.h"
#include "QVXReportPrintContext.h"

#include "QVXVariablesCollection.h"

#include <QString>

#include <array>
#include <vector>

class QVXReportsDlg;
class QVXTrendCtrl;
class QVXVisit;

// Six Kinora values over the visits marked for trending, on two pages:
// Fitness Factor, M-Factor and C-Factor, then Fat Burning Factor, Energy
// Quotient and Biological Index. Each page has the logo header, a table of
// one row per trended visit (newest first) and below it the chooser's trend
// graph drawn by its renderer. The chooser's graph keeps the settings of
// the second page afterwards. A report object prints once.
class QVXKinoraTrendReport
{
public:
    // One row: the visit's date and the six values, whole numbers; a value
    // the calculations could not compute reads "not computed" and has its
    // reasons (none for a computed one).
    struct KINORA_TREND_VISIT
    {
        QString visitDate;
        std::array<QString, 6> values;
        std::array<std::vector<QString>, 6> reasons;
    };
    static constexpr int FIRST_PAGE_VARIABLES[3] = {323, 329, 318};
    static constexpr int SECOND_PAGE_VARIABLES[3] = {321, 319, 316};

    QVXKinoraTrendReport();
    ~QVXKinoraTrendReport();
    QVXKinoraTrendReport(const QVXKinoraTrendReport&) = delete;
    QVXKinoraTrendReport& operator=(const QVXKinoraTrendReport&) = delete;

    // The resting and exercise visits are taken as the chooser passes them;
    // the trend needs only the trended visits of the patient file.
    void Setup(QVXReportsDlg* chooser, const QVXReportSources& sources, QVXVisit* restingVisit,
               QVXVisit* exerciseVisit, QVXTrendCtrl* trendGraph);
    void Print();
    bool StartReport();
    void CollectVisits();
    void PrintFirstPage();
    void PrintSecondPage();
    void RenderFirstGraph();
    void RenderSecondGraph();
    void PlaceGraph();
    void EndReport();

    const std::vector<KINORA_TREND_VISIT>& TrendVisits() const { return m_trendVisits; }
    const QVXReportRect& PageRect() const { return m_page; }
    // Where the last graph went, with its frame.
    const QVXReportRect& LastGraphRect() const { return m_graphRect; }
    QVXReportPrintContext& Context() { return m_context; }

private:
    void PrintPage(const int (&variables)[3], int firstValue);
    // Below a page's table, visit by visit, one note per reason naming the
    // page's values it left uncomputed.
    void PrintNotes(const int (&variables)[3], int firstValue, QVXReportRect& box);
    void RenderGraph(const int (&variables)[3]);
    void ResetPageRect();
    // The user name of a Kinora variable as the definitions give it.
    QString VariableName(int variableId) const;

    std::vector<KINORA_TREND_VISIT> m_trendVisits;
    int m_headingHeight = 0;
    QVXReportRect m_page;
    QVXReportRect m_graphRect;
    QVXReportPrintContext m_context;
    QVXReportsDlg* m_chooser = nullptr;
    QVXReportSources m_sources;
    QVXTrendCtrl* m_trendGraph = nullptr;
    QVXVariablesCollection m_variables;
};
