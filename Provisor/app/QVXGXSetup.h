#pragma once

#include "QVXGXCalComputations.h"
#include "QVXProvisorRegistry.h"
#include "QVXSetup.h"

#include <array>
#include <memory>
#include <string>

class QVXGXAdjSetupPnl;
class QVXGXCalTestController;
class QVXGXSetupEntryDlg;
class QVXGXSetupPnl;

// The gas-exchange sensors' step: the O2 and CO2 serial numbers, the high
// sample flow, the two-gas calibration and the phase delay with the CO2
// source dimmed; the analyzers' gains, offsets, delays and response times
// judged against the type's limits.
class QVXGXSetup : public QVXSetup
{
public:
    static constexpr int PAGE_COUNT = 6;
    static constexpr int TITLE = 10081;
    // The gas-calibration unit the step needs beside the analyzer.
    static constexpr int GAS_CAL_UNIT_TYPE = 37;
    static constexpr size_t MAX_SERIAL_LENGTH = 15;

    QVXGXSetup();
    ~QVXGXSetup() override;

    void Start(int mode, QVXProvisorRegistry* registry, QVXVKTRBoss* boss, QVXTestWindow* dialog) override;
    int GetTitleStringId() const override { return TITLE; }
    bool GetRequiredDevice(int index, int& hardwareType, int& port) const override;
    bool IsPageUsed(int page) const override;
    bool EnterPage(int page, int& flags, std::string& text, COLORREF& colour, QWidget*& panel) override;
    bool LeavePage(int page, bool cancel) override;
    void OnControllerMsg257(uintptr_t wParam, intptr_t lParam) override;
    int OnDeviceError(int code, int data, std::string& text) override;
    void StoreToDevice() override;
    void ReportResults(QVXCalLog& report) override;

    // The text id of what is wrong with a serial number, or 0 when it will do.
    static int CheckSerial(const std::string& serial);

    QVXGXSetupEntryDlg* EntryDlg() const { return m_entryDlg.get(); }
    QVXGXSetupPnl* ResultsPnl() const { return m_gxPnl.get(); }
    QVXGXAdjSetupPnl* AdjustPnl() const { return m_adjPnl.get(); }
    QVXGXCalTestController* Controller() const { return m_controller.get(); }
    const std::string& CO2Serial() const { return m_co2Serial; }
    const std::string& O2Serial() const { return m_o2Serial; }
    double O2Offset() const { return m_calResults.o2.offset; }
    double CO2CalV() const { return m_co2CalV; }

private:
    void ClearResults();
    // Says what is wrong; an empty number passes only when the step is
    // being skipped.
    bool ReadSerial(const std::string& entered, std::string& serial, bool skipping);
    void JudgeCalibration();
    void PlotGas(bool o2);
    void JudgePhaseDelay();
    // Why a measurement failed, where the step can tell; empty otherwise.
    std::string FailureReason() const;
    // A result row judged against the limits of its name; a failed one
    // fails the step.
    void Judge(int tab, int row, double value, int decimals, SETUP_LIMITS QVXProvisorRegistry::*limits);

    std::unique_ptr<QVXGXCalTestController> m_controller;
    std::unique_ptr<QVXGXSetupEntryDlg> m_entryDlg;
    std::unique_ptr<QVXGXSetupPnl> m_gxPnl;
    std::unique_ptr<QVXGXAdjSetupPnl> m_adjPnl;
    std::string m_co2Serial;
    std::string m_o2Serial;
    double m_baroMmHg = 0.0;
    GX_CAL_RESULTS m_calResults;
    double m_dimRefV = 0.0;
    QVXGXCalValues m_setupValues;
    double m_co2CalV = 0.0;
};
