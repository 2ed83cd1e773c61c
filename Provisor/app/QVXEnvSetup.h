#pragma once

#include "QVXSetup.h"

#include <array>
#include <memory>

class QVXEnvSetupPnl;
class QVXEnvTestController;

// The environmental sensors' step: the room conditions entered, the
// barometer's output trimmed while the three sensors are read live, then
// the two offsets and the humidity gain judged against the type's limits.
class QVXEnvSetup : public QVXSetup
{
public:
    static constexpr int PAGE_COUNT = 3;
    static constexpr int TITLE = 10001;

    struct Result
    {
        double offset = 0.0; // volts
        double gain = 0.0;
    };

    QVXEnvSetup();
    ~QVXEnvSetup() override;

    void Start(int mode, QVXProvisorRegistry* registry, QVXVKTRBoss* boss, QVXTestWindow* dialog) override;
    int GetTitleStringId() const override { return TITLE; }
    bool EnterPage(int page, int& flags, std::string& text, COLORREF& colour, QWidget*& panel) override;
    bool LeavePage(int page, bool cancel) override;
    void OnControllerMsg262(uintptr_t wParam, intptr_t lParam) override;
    int OnDeviceError(int code, int data, std::string& text) override;
    void StoreToDevice() override;
    void ReportResults(QVXCalLog& report) override;

    QVXEnvSetupPnl* Panel() const { return m_panel.get(); }
    QVXEnvTestController* Controller() const { return m_controller.get(); }
    const std::array<Result, 3>& Results() const { return m_results; }

private:
    void ClearResults() { m_results = {}; }
    void CopyCalibration();

    std::unique_ptr<QVXEnvTestController> m_controller;
    std::unique_ptr<QVXEnvSetupPnl> m_panel;
    // Temperature, barometer, humidity.
    std::array<Result, 3> m_results{};
};
