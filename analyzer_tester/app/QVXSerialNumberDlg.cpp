/*
 * Collects the transducer type and up to eight serial numbers. The first showing reads the type
 * from device 0 and the serials from the caller's list; OK writes both back and closes only if the
 * serials are accepted. The grid functions are static and keep no state, so another dialog can use
 * them on its own grid.
 */
#include "QVXSerialNumberDlg.h"

#include "QVXLowFlowResults.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
constexpr int FlowTransducerTypeSetup = 2700;
// The position in this list is the type number, kept as item data and exchanged with the device.
constexpr const char* TransducerNames[] = {"Dresser (0.5 inch)", "Honeywell", "Dresser (1 inch)",
                                           "Dresser (24 inch)"};
} // namespace

QVXSerialNumberDlg::QVXSerialNumberDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("QVXSerialNumberDlg");
    setWindowTitle("Inserire Numero di Serie");
    m_transducers = new QComboBox(this);
    m_transducers->setObjectName("1151");
    m_grid = MakeSerialGrid(this);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QVXSerialNumberDlg::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Trasduttore:", this));
    layout->addWidget(m_transducers);
    layout->addWidget(m_grid);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(320, 380);
}

QTableWidget* QVXSerialNumberDlg::MakeSerialGrid(QWidget* parent)
{
    auto* grid = new QTableWidget(Positions, 1, parent);
    grid->setObjectName("1150");
    grid->setHorizontalHeaderLabels({"Numero di serie"});
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Rows past the end of the list, or all rows without a list, become empty; serials after the
// eighth are not shown.
void QVXSerialNumberDlg::FillSerialGrid(QTableWidget& grid, const std::vector<std::string>* serials)
{
    for (int row = 0; row < Positions; ++row)
    {
        const std::string text =
            serials != nullptr && size_t(row) < serials->size() ? (*serials)[size_t(row)] : std::string();
        grid.setItem(row, 0, new QTableWidgetItem(QString::fromStdString(text)));
    }
}

bool QVXSerialNumberDlg::TakeSerialGrid(const QTableWidget& grid, std::vector<std::string>& serials)
{
    std::vector<std::string> cells;
    for (int row = 0; row < Positions; ++row)
    {
        const QTableWidgetItem* item = grid.item(row, 0);
        cells.push_back(item != nullptr ? item->text().toStdString() : std::string());
    }
    QVXLowFlowResults::SerialProblem problem = QVXLowFlowResults::SerialsTaken;
    // A result of 0 means every row was accepted; otherwise the problem picks the message.
    if (QVXLowFlowResults::TakeSerialNumbers(cells, serials, &problem) == 0)
        return true;
    QVXMessageBox(problem == QVXLowFlowResults::SerialRepeated ? DuplicateText : NoFileNameText, QVX_MB_OK,
                  QVX_MB_ICONERROR);
    return false;
}

void QVXSerialNumberDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A filled combo box marks an earlier showing, so entries already made are not overwritten.
    if (m_transducers->count() > 0)
        return;
    for (int type = 0; type < 4; ++type)
        m_transducers->addItem(TransducerNames[type], type);
    // The first item added becomes current by itself, so the choice is cleared here. It also stays
    // clear when the device holds a type outside 0 to 3, as findData then gives -1.
    m_transducers->setCurrentIndex(-1);
    if (boss != nullptr && boss->GetDevice(0) != nullptr)
        m_transducers->setCurrentIndex(
            m_transducers->findData(boss->GetDevSpecInt(0, FlowTransducerTypeSetup)));
    FillSerialGrid(*m_grid, serialNumbers);
}

void QVXSerialNumberDlg::accept()
{
    // The type is written before the serials are checked, so it stays written if they are refused.
    // No choice is stored as type 0.
    if (boss != nullptr && boss->GetDevice(0) != nullptr)
        boss->SetDevSpecInt(0, FlowTransducerTypeSetup,
                            m_transducers->currentIndex() >= 0 ? m_transducers->currentData().toInt() : 0);
    // Without a caller's list the serials are still checked, against a list that is then dropped.
    std::vector<std::string> scratch;
    if (!TakeSerialGrid(*m_grid, serialNumbers != nullptr ? *serialNumbers : scratch))
        return;
    QDialog::accept();
}
