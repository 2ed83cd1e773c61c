#pragma once

#include <QWidget>

class QTabBar;
class QVXVTKCalResultsPnl;
class QVXVTKGasCalResultsPnl;

// The gas-exchange step's results: a pressure tab with the barometer and the
// sample pressure, and an O2 and a CO2 tab with each analyzer's gain,
// offset or calibration volts, delay and response time beside the step
// response's graph. One tab's panel shows at a time.
class QVXGXSetupPnl : public QWidget
{
    Q_OBJECT
public:
    // Row headings, shared with the step's report.
    static constexpr int TEXT_BAROMETER = 10078;
    static constexpr int TEXT_SAMPLE_PRESSURE = 10073;
    static constexpr int TEXT_GAIN = 10058;
    static constexpr int TEXT_OFFSET = 10059;
    static constexpr int TEXT_CAL_VOLTS = 10112;
    static constexpr int TEXT_PHASE_DELAY = 10113;
    static constexpr int TEXT_RESPONSE_TIME = 10114;

    enum Tab
    {
        PressureTab = 0,
        O2Tab = 1,
        CO2Tab = 2
    };

    explicit QVXGXSetupPnl(QWidget* parent = nullptr);

    void SelectTab(int tab);
    int SelectedTab() const;
    void ClearResults();
    QVXVTKCalResultsPnl* Pressure() const { return m_pressure; }
    QVXVTKGasCalResultsPnl* O2() const { return m_o2; }
    QVXVTKGasCalResultsPnl* CO2() const { return m_co2; }
    QTabBar* Tabs() const { return m_tabs; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_tabs;
    QVXVTKCalResultsPnl* m_pressure;
    QVXVTKGasCalResultsPnl* m_o2;
    QVXVTKGasCalResultsPnl* m_co2;
};
