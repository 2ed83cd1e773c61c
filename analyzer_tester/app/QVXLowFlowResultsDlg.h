#pragma once

#include "QVXLowFlowResults.h"

#include <QDialog>

class QTableWidget;

// The low-flow test's results ("Risultati"): noise and drift per
// transducer, red where over the type's limits; OK writes one report file
// per transducer.
class QVXLowFlowResultsDlg : public QDialog
{
    Q_OBJECT
public:
    QVXLowFlowResultsDlg(const KTRTesterRegistry* settings, int transducerType, std::tm testTime,
                         QWidget* parent = nullptr);

    void SetResult(int row, const std::string& serial, double noise, double drift);
    // A run cut short says so in the title, and in every report.
    void SetRunExtent(const QVXLowFlowResults::RunExtent& extent);
    static constexpr const char* NotWrittenText = "Rapporti non scritti:";
    const QVXLowFlowResults& Results() const { return m_results; }
    QTableWidget& Grid() const { return *m_grid; }
    // Fills the grid from the rows (done when the dialog opens).
    void FillGrid();

protected:
    void showEvent(QShowEvent* event) override;
    // OK writes the reports and says which could not be written; Escape and
    // the close box close as OK does, so that no report is lost to one key.
    void accept() override;
    void reject() override;

private:
    QVXLowFlowResults m_results;
    QTableWidget* m_grid = nullptr;
};
