#pragma once

#include "QVXPrintedReport.h"

// The one-page primary-care spirometry report: FEV6, FEV1 and FEV1/FEV6
// before and after the bronchodilator, with the change when both efforts
// are of good quality, the interpretation statement and the flow-volume
// and volume-time overlays.
class QVXNLHEPReport : public QVXPrintedReport
{
public:
    static constexpr int FEV6 = 7;
    static constexpr int FEV1 = 4;
    static constexpr int FEV1FEV6 = 69;

    explicit QVXNLHEPReport(const QVXReportSources& sources);

    void Print(QVXReportsDlg* chooser) override;
    // Both the first pre and the first post effort graded a, b or c.
    bool HasGoodQCGrades();
    void PrintStageHeadings();
    void PrintValueHeadings();
    void PrintGraphs();
    void FillVolumeDataTypes();
    void FillRatioDataTypes();
    bool GoodQCGrades() const { return m_goodQCGrades; }

private:
    bool m_goodQCGrades = false;
};
