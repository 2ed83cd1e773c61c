/*
 * Shows the noise and drift figures of a low-flow run in a read-only grid and writes the report
 * files on closing. The caller hands in the rows and the run's extent first; both are kept in the
 * results object, whose rows also carry the over-limit marks. The grid is filled from that object
 * whenever the dialog is shown. OK, Escape and the close box all end in the same accept, which
 * writes the reports.
 */
#include "QVXLowFlowResultsDlg.h"

#include "QVXColorRef.h"
#include "QVXUIHooks.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// The lowest byte holds the red part, so 0x0000FF is pure red, not blue.
constexpr unsigned OverLimit = 0x0000FF;
constexpr unsigned WithinLimit = 0xFFFFFF;
constexpr unsigned CellText = 0x000000;

// The table takes ownership of the new item and deletes the one it replaces, so a refill needs no
// clean-up.
void SetCell(QTableWidget& grid, int row, int column, const std::string& text, bool overLimit)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setBackground(QVXToQColor(overLimit ? OverLimit : WithinLimit));
    item->setForeground(QVXToQColor(CellText));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid.setItem(row, column, item);
}
} // namespace

QVXLowFlowResultsDlg::QVXLowFlowResultsDlg(const KTRTesterRegistry* settings, int transducerType,
                                           std::tm testTime, QWidget* parent)
    : QDialog(parent), m_results(settings, transducerType, testTime)
{
    setObjectName("QVXLowFlowResultsDlg");
    setWindowTitle("Risultati");
    m_grid = new QTableWidget(QVXLowFlowResults::RowCount, 3, this);
    m_grid->setObjectName("1346");
    m_grid->setHorizontalHeaderLabels({"Numero di serie", "Volt Noise", "Volume Drift"});
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QVXLowFlowResultsDlg::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(460, 340);
}

void QVXLowFlowResultsDlg::SetResult(int row, const std::string& serial, double noise, double drift)
{
    m_results.SetResult(row, serial, noise, drift);
}

void QVXLowFlowResultsDlg::SetRunExtent(const QVXLowFlowResults::RunExtent& extent)
{
    m_results.SetRunExtent(extent);
    const std::string cut = m_results.CutShortText();
    setWindowTitle(cut.empty() ? QString("Risultati") : "Risultati - " + QString::fromStdString(cut));
}

// Result rows count from 1 and grid rows from 0, so result row 1 lands in grid row 0.
void QVXLowFlowResultsDlg::FillGrid()
{
    const bool measured = m_results.IsMeasured();
    for (int row = 1; row <= QVXLowFlowResults::RowCount; ++row)
    {
        const QVXLowFlowResults::Row& result = m_results.GetRow(row);
        if (result.serial.empty())
        {
            // A row without a serial is overwritten with blanks on white, so that a refill leaves
            // no old text or red behind.
            for (int column = 0; column < 3; ++column)
                SetCell(*m_grid, row - 1, column, " ", false);
            continue;
        }
        // The serial turns red as soon as either figure is over its limit.
        SetCell(*m_grid, row - 1, 0, result.serial, result.noiseOverLimit || result.driftOverLimit);
        SetCell(*m_grid, row - 1, 1,
                measured ? QVXLowFlowResults::FormatValue(result.noise) : QVXLowFlowResults::NotMeasuredText,
                result.noiseOverLimit);
        SetCell(*m_grid, row - 1, 2,
                measured ? QVXLowFlowResults::FormatValue(result.drift) : QVXLowFlowResults::NotMeasuredText,
                result.driftOverLimit);
    }
}

void QVXLowFlowResultsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillGrid();
}

void QVXLowFlowResultsDlg::accept()
{
    std::vector<std::string> problems;
    m_results.WriteReports(&problems);
    // Reports that failed are listed one per line, but the dialog still closes afterwards.
    if (!problems.empty())
    {
        std::string text = NotWrittenText;
        for (const std::string& problem : problems)
            text += "\n" + problem;
        QVXMessageBox(text, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    }
    QDialog::accept();
}

void QVXLowFlowResultsDlg::reject()
{
    accept();
}
