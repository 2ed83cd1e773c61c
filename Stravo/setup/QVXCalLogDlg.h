#pragma once

#include "QVXCalSpreadPnl.h"
#include "QVXFlowCalDlg.h"
#include "QVXTouchPage.h"

#include <QPushButton>

#include <vector>

class QLabel;
class QLineEdit;
class QVXDateDlg;

// The calibration log: the calibrations this workstation's analyzer stored
// in a date range, as one report page per calibration or as one table per
// calibration kind, and their print-outs.
class QVXCalLogDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_CLOSE = 1161,
        IDC_PRINT = 1362,
        IDC_CAL_REPORTS = 2779,
        IDC_START_DATE = 2781,
        IDC_DEVICE_LOG = 2782,
        IDC_END_DATE = 2783,
        IDC_GROUP = 2786,
        IDC_START_DATE_BUTTON = 2792,
        IDC_END_DATE_BUTTON = 2793,
    };

    explicit QVXCalLogDlg(const QVXCalibrationContext& context, QWidget* parent = nullptr);
    ~QVXCalLogDlg() override;

    void OnCalReports();
    void OnDeviceLog();
    void OnStartDateButton();
    void OnEndDateButton();
    void OnPrint();
    void OnBack() override;

    // The number of calibrations of the range left for this workstation.
    int LoadRecords();
    void SetStartDate(const QVXOleDateTime& date);
    void SetEndDate(const QVXOleDateTime& date);
    // The start field's day at 00:00:00, or 1 January 1900.
    QVXOleDateTime GetStartDate() const;
    // The end field's day at 23:59:59, or today's.
    QVXOleDateTime GetEndDate() const;

    QVXCalSpreadPnl* Panel() const { return m_panel; }
    // Said in the panel's place when a view finds no calibration.
    QLabel* EmptyNote() const { return m_emptyNote; }
    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }
    QLineEdit* StartDateField() const { return m_startDate; }
    QLineEdit* EndDateField() const { return m_endDate; }
    const std::vector<QVXCalibrationRecord>& Records() const { return m_records; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void resizeEvent(QResizeEvent* event) override;
    // Runs the date picker; tests pick the day instead.
    virtual void RunDatePicker(QVXDateDlg& picker);

private:
    void PickDate(QLineEdit* field, bool end);
    // False, with the operator told and the field focused, when a field
    // holds text that is no date.
    bool DateFieldsReadable();
    bool PanelShowsSomething() const;
    void PlacePanel();

    QVXCalibrationContext m_context;
    QVXCalSpreadPnl* m_panel = nullptr;
    QLabel* m_emptyNote = nullptr;
    QLineEdit* m_startDate = nullptr;
    QLineEdit* m_endDate = nullptr;
    QVXCalibrationDefaultsRecord m_defaults;
    std::vector<QVXCalibrationRecord> m_records;
};
