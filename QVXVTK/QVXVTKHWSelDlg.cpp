/*
 * Shows the hardware panel in a modal dialog: the stored type, port and configuration go into the
 * panel when it is built, and accept() copies the choice back. Leaving the dialog any other way
 * keeps the stored type and port as they were.
 */
#include "QVXVTKHWSelDlg.h"

#include "QVXVTKHardwarePnl.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

QVXVTKHWSelDlg::QVXVTKHWSelDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("Selección Hardware"));
}

QVXVTKHWSelDlg::~QVXVTKHWSelDlg() = default;

void QVXVTKHWSelDlg::OnInitDialog()
{
    // The controls are built once; a second exec() reuses them, since building again would add a
    // second group and layout.
    if (m_panel != nullptr)
        return;
    m_group = new QGroupBox(QStringLiteral("Hardware"), this);
    auto* okButton = new QPushButton(QStringLiteral("Aceptar"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_panel = new QVXVTKHardwarePnl;
    m_panel->Setup(m_hwType, m_comPort, m_configuration, 0);
    m_panel->CreatePanel(m_group);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(5, 15, 5, 5);
    groupLayout->addWidget(m_panel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);
}

int QVXVTKHWSelDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXVTKHWSelDlg::accept()
{
    if (m_panel != nullptr)
    {
        m_hwType = m_panel->GetHwType();
        m_comPort = m_panel->GetComPort();
    }
    QDialog::accept();
}
