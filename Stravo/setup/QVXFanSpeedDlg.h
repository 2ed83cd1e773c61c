#pragma once

#include <optional>
#include <utility>

#include "QVXFanSpeedTestController.h"
#include "QVXTestWindow.h"
#include "QVXTouchPage.h"

#include <memory>
#include <vector>

class QPushButton;
class QTextEdit;
class QVXFanSpeedGraph;
class QVXVKTRBoss;

// Sets the ambient O2 and CO2 reference of the gas analyzers, then lets the
// operator adjust the fan speed while the CO2 reading runs across the
// chart. The controller samples on its worker thread from the opening on;
// the screen draws what the worker appended whenever it says so.
class QVXFanSpeedDlg : public QVXTouchPage, public QVXTestWindow
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_APPLY = 1028,
        IDC_STATUS = 1169,
        IDC_VALUES = 1263,
    };

    explicit QVXFanSpeedDlg(QVXVKTRBoss* hardware, QWidget* parent = nullptr);
    ~QVXFanSpeedDlg() override;

    // The controller's messages, from its worker thread.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    void OnApply();
    void OnDataReady(int newestIndex);
    void OnControllerStatus(int code, int parameter);

    bool IsReferencePending() const { return m_referencePending; }
    bool IsSampling() const;
    QString StatusText() const;
    QString ValuesText() const;
    QPushButton* ApplyButton() const;
    QVXFanSpeedGraph* Graph() const { return m_graph; }
    QVXFanSpeedTestController* Controller() const { return m_controller.get(); }
    // The block means on show (O2, CO2); none before the first block.
    const std::optional<std::pair<double, double>>& ShownMeans() const { return m_shownMeans; }
    // The points the worker appends, read under the controller's lock.
    std::vector<QVXFanSpeedTestController::FAN_SPEED_PNT>& Points() { return m_points; }

signals:
    void ControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam);

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

private:
    void OnControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam);
    void StopController();

    QVXVKTRBoss* m_hardware;
    std::unique_ptr<QVXFanSpeedTestController> m_controller;
    std::vector<QVXFanSpeedTestController::FAN_SPEED_PNT> m_points;
    QVXFanSpeedGraph* m_graph = nullptr;
    bool m_referencePending = true;
    // The reference Apply stores.
    std::optional<std::pair<double, double>> m_shownMeans;
    int m_lastDrawnPoint = -1;
};
