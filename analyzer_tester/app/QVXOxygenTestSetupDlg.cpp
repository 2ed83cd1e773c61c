#include "QVXOxygenTestSetupDlg.h"

#include "QVXSerialNumberDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdlib>

QVXOxygenTestSetupDlg::QVXOxygenTestSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("QVXOxygenTestSetupDlg");
    setWindowTitle("O2 Test Setup");
    m_gases = new QTableWidget(3, 1, this);
    m_gases->setObjectName("1155");
    m_gases->setHorizontalHeaderLabels({"O2%"});
    m_gases->setVerticalHeaderLabels({"Soak", "Ref", "Cal"});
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
    m_filled = true;
    if (settings != nullptr)
    {
        const double percents[] = {settings->SoakO2Pct, settings->RefO2Pct, settings->CalO2Pct};
        for (int row = 0; row < 3; ++row)
            m_gases->setItem(row, 0, new QTableWidgetItem(QString::asprintf("%.*f", 2, percents[row])));
    }
    QVXSerialNumberDlg::FillSerialGrid(*m_serials, settings != nullptr ? &settings->SerialNumbers : nullptr);
}

void QVXOxygenTestSetupDlg::accept()
{
    if (settings != nullptr)
    {
        double* percents[] = {&settings->SoakO2Pct, &settings->RefO2Pct, &settings->CalO2Pct};
        for (int row = 0; row < 3; ++row)
        {
            const QTableWidgetItem* item = m_gases->item(row, 0);
            const std::string text = item != nullptr ? item->text().toStdString() : std::string();
            // A cell that is not a number reads as 0.
            *percents[row] = std::strtod(text.c_str(), nullptr);
        }
        if (!QVXSerialNumberDlg::TakeSerialGrid(*m_serials, settings->SerialNumbers))
            return;
    }
    QDialog::accept();
}
