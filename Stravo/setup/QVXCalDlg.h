#pragma once

#include "QVXFlowCalDlg.h"
#include "QVXTouchPage.h"

#include <QPushButton>

// The small menu of calibration screens the tools open: the syringe flow
// calibration and the calibration log. Closing it forgets a PDF file name
// that a calibration print-out may have set.
class QVXCalDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    explicit QVXCalDlg(const QVXCalibrationContext& context, QWidget* parent = nullptr);
    ~QVXCalDlg() override;

    enum ControlId
    {
        IDC_MOUTH_CAL = 1072,
        IDC_CLOSE = 1161,
        IDC_FLOW_CAL = 1307,
        IDC_CAL_LOG = 1308,
    };

    void OnFlowCal();
    void OnCalLog();
    void OnBack() override;

    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }

protected:
    void CreateControls() override;
    // Runs a calibration screen modally; tests look at it instead.
    virtual void RunModal(QVXTouchPage& page);

private:
    QVXCalibrationContext m_context;
};
