#pragma once

#include "QVXPrintedReport.h"

#include <QString>

#include <array>
#include <vector>

// The breath table of the visit's exercise test down the pages: one line
// per time window of the Kinora averaging, the rows the exercise screen's
// time average shows, with the columns of its breath table; marker lines
// where exercise and recovery start, at AT, RC and the window of the
// largest oxygen uptake. Every page repeats the header,
// comments, reason for the test and both heading lines, and names the
// averaging in its footer.
class QVXGXTimeDownReport : public QVXPrintedReport
{
public:
    enum Marker
    {
        MARK_START_EXERCISE,
        MARK_START_RECOVERY,
        MARK_AT,
        MARK_RC,
        MARK_MAX_VO2,
        MARK_COUNT
    };

    explicit QVXGXTimeDownReport(const QVXReportSources& sources);

    void Print(QVXReportsDlg* chooser) override;
    // Takes the columns from the screen's layout, computes the breaths and
    // opens the job; false without a target.
    bool Prepare(QVXReportsDlg* chooser);
    void PrintColumnNames();
    void PrintColumnUnits();
    void PrintRow(int row);
    void PrintMarker(int stringId);

    const QString& AveragingCaption() const { return m_averagingCaption; }
    const std::vector<int>& ColumnVariables() const { return m_columnVariables; }
    int RowCount() const { return m_rowCount; }
    // The row of each marker as the report takes it (0 or -1: none).
    const std::array<int, MARK_COUNT>& MarkerRows() const { return m_markerRows; }
    int PagesPrinted() const { return m_pages; }

private:
    const QVXVariable* ColumnVariable(size_t column) const;

    QString m_averagingCaption;
    int m_rowCount = 0;
    std::array<int, MARK_COUNT> m_markerRows{};
    std::array<bool, MARK_COUNT> m_markerPrinted{};
    std::vector<int> m_columnVariables;
    int m_pages = 0;
};
