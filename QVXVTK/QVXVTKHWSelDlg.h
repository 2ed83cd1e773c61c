#pragma once

#include "QVXVKTRDefs.h"

#include <QDialog>

class QGroupBox;
class QVXVTKHardwarePnl;

// A modal frame around the hardware selection panel with an OK button.
class QVXVTKHWSelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit QVXVTKHWSelDlg(QWidget* parent = nullptr);
    ~QVXVTKHWSelDlg() override;

    void SetPnlConfig(int configuration) { m_configuration = configuration; }
    void SetHwType(HARDWARE_TYPE type) { m_hwType = type; }
    HARDWARE_TYPE GetHwType() const { return m_hwType; }
    void SetComPort(HARDWARE_COM_PORT port) { m_comPort = port; }
    HARDWARE_COM_PORT GetComPort() const { return m_comPort; }

    // Builds the panel from the values set; exec() and show() call it.
    void OnInitDialog();
    QVXVTKHardwarePnl* Panel() const { return m_panel; }

    int exec() override;
    void accept() override;

private:
    int m_configuration = 0;
    HARDWARE_TYPE m_hwType = HARDWARE_TYPE_None;
    HARDWARE_COM_PORT m_comPort = HARDWARE_COM_PORT(1);
    QGroupBox* m_group = nullptr;
    QVXVTKHardwarePnl* m_panel = nullptr;
};
