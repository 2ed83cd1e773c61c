#pragma once

#include "QVXPrintedReport.h"

// One page of the visit's spirometry and slow-vital-capacity results: a
// row per variable with up to three column groups, one per protocol stage,
// then the flow-volume and volume-time overlays side by side in the height
// the table leaves.
class QVXCompleteSpirometryReport : public QVXPrintedReport
{
public:
    static constexpr int SPIROMETRY_VARIABLES[] = {2, 4, 9, 14, 19, 24, 23, 48};
    static constexpr int LUNG_VOLUME_VARIABLES[] = {52, 53, 54};

    explicit QVXCompleteSpirometryReport(const QVXReportSources& sources);

    void Print(QVXReportsDlg* chooser) override;
    void PrintStageHeadings();
    void PrintValueHeadings();
    void PrintGraphs();
    // The font of the value headings: the usual one when the columns have
    // room for it, otherwise a smaller one that leaves a gap between them.
    int ValueHeadingFont();
    // The column plan of the stages found.
    void FillDataTypes();
};
