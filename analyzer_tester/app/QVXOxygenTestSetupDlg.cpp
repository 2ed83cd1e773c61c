/*
 * Asks for the three gas percentages and the sensors' serial numbers and writes them into the
 * caller's settings. The first showing copies the settings into two grids; OK checks the cells and
 * copies them back, staying open when one is refused. The serial grid's creation, filling and
 * checking are borrowed from the serial number dialog. Without settings the gas cells stay empty
 * and OK simply closes.
 */
#include "QVXOxygenTestSetupDlg.h"

#include "QVXFormat.h"
#include "QVXSerialNumberDlg.h"
#include "QVXShownText.h"
#include "QVXUIHooks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// The order is that of the grid rows and of both percents arrays below; all must change together.
constexpr const char* GasNames[] = {"Soak", "Ref", "Cal"};

// Infinities and NaN fail the range test, and empty text fails as a number. The decimal sign is a
// point, so "20,9" is refused. On failure percent is left untouched.
bool ReadPercent(const QString& cell, double& percent, std::string& problem)
{
    bool number = false;
    const double value = cell.trimmed().toDouble(&number);
    if (number && value >= 0.0 && value <= 100.0)
    {
        percent = value;
        return true;
    }
    const std::string shown = QVXShownText(cell.trimmed().toStdString());
    problem = QVXFormat("\"%s\" non è una percentuale tra 0 e 100.", shown.c_str());
    return false;
}
} // namespace

QVXOxygenTestSetupDlg::QVXOxygenTestSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("QVXOxygenTestSetupDlg");
    setWindowTitle("O2 Test Setup");
    m_gases = new QTableWidget(3, 1, this);
    m_gases->setObjectName("1155");
    m_gases->setHorizontalHeaderLabels({"O2%"});
    m_gases->setVerticalHeaderLabels({GasNames[0], GasNames[1], GasNames[2]});
    m_serials = QVXSerialNumberDlg::MakeSerialGrid(this);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QVXOxygenTestSetupDlg::accept);
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_gases);
    grids->addWidget(m_serials);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(520, 360);
}

void QVXOxygenTestSetupDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    // Filling once keeps the user's entries when the dialog is shown again.
    m_filled = true;
    if (settings != nullptr)
    {
        const double percents[] = {settings->SoakO2Pct, settings->RefO2Pct, settings->CalO2Pct};
        // OK reads the cells back, so a setting of 20.946 is shown, and then kept, as 20.95.
        for (int row = 0; row < 3; ++row)
            m_gases->setItem(row, 0, new QTableWidgetItem(QString::asprintf("%.*f", 2, percents[row])));
    }
    QVXSerialNumberDlg::FillSerialGrid(*m_serials, settings != nullptr ? &settings->SerialNumbers : nullptr);
}

void QVXOxygenTestSetupDlg::accept()
{
    if (settings != nullptr)
    {
        // Every gas is checked before any is kept: a percentage that is not
        // one would go into each sensor's results as the gas it was tested on.
        double percents[3] = {};
        for (int row = 0; row < 3; ++row)
        {
            // A cell that was never filled has no item; it is read as empty text and refused.
            const QTableWidgetItem* item = m_gases->item(row, 0);
            std::string problem;
            if (!ReadPercent(item != nullptr ? item->text() : QString(), percents[row], problem))
            {
                QVXMessageBox(QVXFormat("%s O2%%: %s", GasNames[row], problem.c_str()), QVX_MB_OK,
                              QVX_MB_ICONERROR);
                m_gases->setCurrentCell(row, 0);
                return;
            }
        }
        // The gases are stored before the serials are checked, so they stay changed even if a
        // serial is refused and the dialog remains open.
        settings->SoakO2Pct = percents[0];
        settings->RefO2Pct = percents[1];
        settings->CalO2Pct = percents[2];
        if (!QVXSerialNumberDlg::TakeSerialGrid(*m_serials, settings->SerialNumbers))
            return;
    }
    QDialog::accept();
}
