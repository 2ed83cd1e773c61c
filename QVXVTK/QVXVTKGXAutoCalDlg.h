#pragma once

// The date-time header uses C++20 concepts, which moc cannot parse.
#ifndef Q_MOC_RUN
#include "QVXOleDateTime.h"
#endif

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QPushButton;
class QVXVTKGXCalResultsPnl;
class QVXPrintCanvas;
class QVXVTKSpreadSheet;

// Shows the outcome of an automatic calibration of the oxygen and carbon
// dioxide sensors: the reference values (editable), the results of each gas
// and their response curves. It ends with OK, OK with results out of their
// limits, Retry, or Cancel (Escape), each with its own code; the caller then
// reads the reference values back.
class QVXVTKGXAutoCalDlg : public QDialog
{
    Q_OBJECT

public:
    enum Result
    {
        RESULT_OK = 1,
        RESULT_OK_OUT_OF_LIMITS = 2,
        RESULT_CANCELLED = 3,
        RESULT_RETRY = 4,
    };

    explicit QVXVTKGXAutoCalDlg(QWidget* parent = nullptr);
    ~QVXVTKGXAutoCalDlg() override;

    void SetCalTime(const QVXOleDateTime& time) { m_calTime = time; }
    void SetupInputSpread(int rows, int columns);
    void SetInputColHdr(int column, const char* text);
    void SetInputColHdr(int column, int stringId);
    void SetInputRowHdr(int row, const char* text);
    void SetInputRowHdr(int row, int stringId);
    void SetInputVal(int row, int column, int decimals, double value);
    double GetInputVal(int row, int column) const;
    void SetupPanel(int panel, const char* sensorSerialNumber, int gridRows, bool showGraph, bool showPanel);
    void SetSpreadRow(int panel, int row, const char* label, int decimals, double value, double low,
                      double high);
    void SetSpreadRow(int panel, int row, int labelId, int decimals, double value, double low, double high);
    void SetupGraph(int panel, double targetA, double targetB, double xEnd,
                    const std::vector<double>& markerX, const std::vector<double>& markerY,
                    const std::vector<double>& measured, int firstIndex, int count, double xStep);

    // Builds the controls from the data; exec() does it before the dialog runs.
    void OnInitDialog();
    int exec() override;
    bool Failed() const { return m_failed; }

    // "%b_%d_%Y_%H_%M_%S_GXAutoCal" of the calibration time.
    static std::string PDFFileName(const QVXOleDateTime& time);
    // The report on the printer or PDF the settings name; false when nothing was printed.
    bool PrintReport();
    // The report through a print object already initialised by the caller.
    void PrintReport(QVXPrintCanvas& print, QRect page);

    QVXVTKSpreadSheet* InputGrid() const { return m_inputGrid; }
    QVXVTKGXCalResultsPnl* ResultsPanel() const { return m_resultsPanel; }

public slots:
    void OnRetry();
    void OnOK();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    std::string GetSpreadStr(int row, int column) const;
    double GetSpreadVal(int row, int column) const;
    void SetSpreadStr(int row, int column, const std::string& text);
    void SetSpreadVal(int row, int column, double value, int decimals);
    void ReadInputVals();
    void SizeControls(bool shrinkToContent);
    void GrowToContent();

private:
    struct InputValue
    {
        int decimals = 0;
        double value = 0.0;
    };
    struct ResultRow
    {
        std::string label;
        int decimals = 0;
        double value = 0.0;
        double low = 0.0;
        double high = 0.0;
    };
    struct PanelSetup
    {
        bool showPanel = true;
        bool showGraph = true;
        std::string serialNumber;
        int gridRows = 0;
        std::vector<ResultRow> rows;
        double targetA = 0.0;
        double targetB = 0.0;
        double xEnd = 0.0;
        std::vector<double> markerX;
        std::vector<double> markerY;
        std::vector<double> measured;
        int firstIndex = 0;
        int count = 0;
        double xStep = 0.0;
    };

    bool CheckPanel(int panel) const;
    bool CheckPlace(int row, int column) const;

    QPushButton* m_printButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_retryButton = nullptr;
    QVXVTKSpreadSheet* m_inputGrid = nullptr;
    bool m_resizing = false;
    bool m_failed = false;
    bool m_hasInputs = false;
    bool m_initialised = false;
    int m_inputRows = 0;
    int m_inputColumns = 0;
    std::vector<std::string> m_rowHeaders;
    std::vector<std::string> m_columnHeaders;
    std::vector<InputValue> m_inputs;
    QVXOleDateTime m_calTime;
    std::array<PanelSetup, 2> m_panels;
    QVXVTKGXCalResultsPnl* m_resultsPanel = nullptr;
};
