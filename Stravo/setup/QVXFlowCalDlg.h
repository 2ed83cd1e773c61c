#pragma once

#include "QVXFlowCalSourceData.h"
#include "QVXFlowCalTestController.h"
#include "QVXTestWindow.h"
#include "QVXTouchPage.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CStravoApp;
class QLabel;
class QPushButton;
class QSpinBox;
class QVXCalibrationDefaultsRecord;
class QVXCalibrationRecord;
class QVXDataStore;
class QVXFlowCalGraph;
class QVXPrintTarget;
class QVXSite;
class QVXWorkstation;
class QVXStravoRegistry;
class QVXVKTRBoss;
class QVXVTKSpreadSheet;

// What the calibration screens work with, borrowed from the application.
struct QVXCalibrationContext
{
    QVXVKTRBoss* hardware = nullptr;
    QVXDataStore* dataStore = nullptr;
    // The current calibration: what the screens show and what a new
    // calibration is made from.
    QVXCalibrationRecord* record = nullptr;
    const QVXCalibrationDefaultsRecord* defaults = nullptr;
    QVXStravoRegistry* settings = nullptr;
    // Named on print-outs; the workstation's analyzer also chooses the
    // calibrations the log lists.
    const QVXSite* site = nullptr;
    const QVXWorkstation* workstation = nullptr;
    std::function<void(QWidget*)> zeroFlow;
    std::function<void(QWidget*)> readAmbientConditions;

    static QVXCalibrationContext Application(CStravoApp& app);
};

// The syringe flow calibration: six strokes of a calibration syringe,
// withdrawn and injected in turn, each recorded by the flow-calibration
// controller on its worker thread. Per direction the screen works out the
// mean stroke volume, the range, the volume error and a new gain of the
// flow channel, checks them against their limits and, when the operator
// leaves after a successful run, writes the gains to the instrument and
// stores the calibration as a new record.
class QVXFlowCalDlg : public QVXTouchPage, public QVXTestWindow
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_BACK = 1161,
        IDC_STATUS = 1169,
        IDC_STROKE_GRID = 1345,
        IDC_RESULT_GRID = 1346,
        IDC_START = 1349,
        IDC_ZERO_FLOW = 1350,
        IDC_SYRINGE = 1354,
        IDC_RESET = 1361,
        IDC_PRINT = 1362,
    };

    static constexpr int STROKE_COUNT = 6;
    static constexpr double MINIMUM_FLOW = 0.3;       // L/s
    static constexpr double STROKE_THRESHOLD = 0.075; // L/s
    static constexpr unsigned INSTRUCTION_COLOUR = 0x00FFFF;
    static constexpr unsigned ALERT_COLOUR = 0x0000FF;
    static constexpr unsigned SUCCESS_COLOUR = 0x00FF00;

    enum Result
    {
        Mean,
        Range,
        Error,
        Gain,
        GainInUse,
        ResultCount
    };

    explicit QVXFlowCalDlg(const QVXCalibrationContext& context, QWidget* parent = nullptr);
    ~QVXFlowCalDlg() override;

    // The controller's messages, from its worker thread.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    void OnStart();
    void OnZeroFlow();
    void OnReset();
    void OnPrint();
    void OnBack() override;
    // Escape and the close box: as Back, asked first while strokes run.
    void reject() override;
    void OnSyringeVolumeChange(int litres);
    // Stroke finished (9) or the instrument lost (4, 24).
    void OnControllerStatus(int code, int parameter);
    void OnDataReady(int newestIndex);

    // The stroke being recorded; -1 without a run.
    int StrokeIndex() const { return m_strokeIndex; }
    bool IsRepositioning() const { return m_repositioning; }
    bool IsFailed() const { return m_failed; }
    bool IsUnsaved() const { return m_unsaved; }
    double ResultOf(int direction, Result result) const { return m_results[size_t(direction)][result]; }
    double LimitOf(int direction, int index) const { return m_limits[size_t(direction)][size_t(index)]; }
    const std::vector<double>& TargetFlows() const { return m_targetFlows; }
    QString StatusText() const;
    unsigned StatusColour() const { return m_statusColour; }
    QVXVTKSpreadSheet* StrokeGrid() const { return m_strokeGrid; }
    QVXVTKSpreadSheet* ResultGrid() const { return m_resultGrid; }
    QVXFlowCalGraph* Chart() const { return m_chart; }
    QPushButton* Button(int id) const;
    QSpinBox* SyringeBox() const { return m_syringe; }
    const QVXFlowCalSourceData& Trace() const { return m_trace; }
    // The controller's points of the stroke under way, under their lock.
    std::mutex& PointsLock() { return m_pointsLock; }
    std::vector<QVXFlowCalTestController::FLOW_CAL_PNT>& Points() { return m_points; }
    // Where a print-out goes; unset, the toolkit's print class chooses.
    void SetPrintTargetFactory(std::function<std::unique_ptr<QVXPrintTarget>()> factory)
    {
        m_printTargetFactory = std::move(factory);
    }
    int PrintedPages() const { return m_printedPages; }
    // The pause between two strokes; tests make it none.
    void SetStrokePause(std::function<void()> pause) { m_strokePause = std::move(pause); }

    static bool IsInjectStroke(int stroke) { return (stroke & 1) != 0; }

signals:
    void ControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam);

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    void SetStatus(const QString& text, unsigned colour);
    void SetLimits(int direction, double syringeLitres);
    void LoadResultsFromRecord();
    void ResetRun();
    void PromptStroke(bool reposition, int stroke);
    bool EvaluateDirection(int direction);
    bool ShowResults(int direction);
    void EndRun();
    void StopController();
    void WriteGains(double inspiratory, double expiratory);
    bool SaveCalibration();
    void FillRecord(QVXCalibrationRecord& record);
    void AppendToTrace();
    void SetCell(QVXVTKSpreadSheet* grid, int row, int column, double value, int decimals,
                 unsigned background);
    void OnControllerMessage(unsigned message, qulonglong wParam, qlonglong lParam);

    QVXCalibrationContext m_context;
    std::unique_ptr<QVXFlowCalTestController> m_controller;
    QLabel* m_status = nullptr;
    QSpinBox* m_syringe = nullptr;
    QVXVTKSpreadSheet* m_strokeGrid = nullptr;
    QVXVTKSpreadSheet* m_resultGrid = nullptr;
    QVXFlowCalGraph* m_chart = nullptr;
    unsigned m_statusColour = 0;
    bool m_initialized = false;
    bool m_repositioning = false;
    bool m_failed = false;
    bool m_unsaved = false;
    int m_strokeIndex = -1;
    int m_lastDrawnPoint = -1;
    int m_syringeLitres = 3;
    std::array<double, 2> m_openingGains{};
    std::array<double, STROKE_COUNT> m_strokeVolumes{};
    std::array<std::array<double, 8>, 2> m_limits{};
    std::array<std::array<double, ResultCount>, 2> m_results{};
    std::vector<double> m_targetFlows;
    QVXFlowCalSourceData m_trace;
    std::mutex m_pointsLock;
    std::vector<QVXFlowCalTestController::FLOW_CAL_PNT> m_points;
    std::function<void()> m_strokePause;
    std::function<std::unique_ptr<QVXPrintTarget>()> m_printTargetFactory;
    int m_printedPages = 0;
};
