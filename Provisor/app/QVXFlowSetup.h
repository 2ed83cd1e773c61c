#pragma once

#include "QVXChanModel.h"
#include "QVXFlowSetupCalc.h"
#include "QVXSetup.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QVXFlowCalPnl;
class QVXFlowSetupPnl;
class QVXFlowShapeTblResultsPnl;
class QVXProvisorTestController;

// The flow sensor's step with a calibration syringe: the syringe volume
// entered, the flow zeroed, alignment strokes that align the low-range with
// the high-range sensor, then withdrawals and injections at guided target
// flows, from which the shape table and the transfer factors follow. One
// step per pneumotach kind.
class QVXFlowSetup : public QVXSetup
{
public:
    static constexpr int TAQUEL = 0;
    static constexpr int DIRECT_CONNECT = 1;
    static constexpr int PAGE_COUNT = 27;
    static constexpr int RESULTS_PAGE = 26;
    static constexpr int FIRST_SHAPE_PAGE = 8;
    static constexpr int LAST_SHAPE_PAGE = 25;

    explicit QVXFlowSetup(int kind);
    ~QVXFlowSetup() override;

    void Start(int mode, QVXProvisorRegistry* registry, QVXVKTRBoss* boss, QVXTestWindow* dialog) override;
    int GetTitleStringId() const override;
    bool IsPageUsed(int page) const override;
    bool EnterPage(int page, int& flags, std::string& text, COLORREF& colour, QWidget*& panel) override;
    bool LeavePage(int page, bool cancel) override;
    void OnControllerMsg256(uintptr_t wParam, intptr_t lParam) override;
    int OnDeviceError(int code, int data, std::string& text) override;
    void StoreToDevice() override;
    void ReportResults(QVXCalLog& report) override;

    // Where each stroke's samples and statistics are written; empty (the
    // default) writes none.
    void SetStrokeDumpFolder(const std::string& folder) { m_dumpFolder = folder; }

    int Kind() const { return m_kind; }
    int RateCount() const { return m_rateCount; }
    int StrokeIndex() const { return m_strokeIndex; }
    int EffortCount() const { return m_effortCount; }
    const std::vector<double>& TargetFlows() const { return m_targetFlows; }
    const std::vector<STROKE_STATS>& StrokeStats() const { return m_strokeStats; }
    const FLOW_ALIGNMENT& InsAlign() const { return m_insAlign; }
    const FLOW_ALIGNMENT& ExpAlign() const { return m_expAlign; }
    const STROKE_SHAPE& InsShape() const { return m_insShape; }
    const STROKE_SHAPE& ExpShape() const { return m_expShape; }
    const QVXChanModel& ShapeTable() const { return m_shapeTable; }
    QVXFlowSetupPnl* EntryPnl() const { return m_entryPnl.get(); }
    QVXFlowCalPnl* CalPnl() const { return m_calPnl.get(); }
    QVXFlowShapeTblResultsPnl* ResultsPnl() const { return m_resultsPnl.get(); }
    QVXProvisorTestController* Controller() const { return m_controller.get(); }
    // The current stroke's samples, as the controller's thread writes them.
    void SetPoints(const std::vector<FLOW_CAL_PNT>& points);

private:
    struct SetupIds
    {
        int date, syringeVol, algorithm, targets, insVols, insVolts, expVols, expVolts, alignment;
    };
    SetupIds Ids() const;
    int HardwareType() const;
    bool UsingMechLung() const;
    double SyringeVol() const;
    double ChannelParam() const;
    void BeginStrokeIndex(int index);
    void SetControllerParameters();
    void ReadAlignmentFromDevice();
    bool EnterAlignmentPage(int page);
    bool EnterShapePage(int page);
    void FillResults();
    int OnStrokeEnd(int code, int data, std::string& text);

    int m_kind;
    std::unique_ptr<QVXProvisorTestController> m_controller;
    FLOW_ALIGNMENT m_insAlign;
    FLOW_ALIGNMENT m_expAlign;
    double m_insChanParam = 1.0;
    double m_expChanParam = 1.0;
    STROKE_SHAPE m_insShape;
    STROKE_SHAPE m_expShape;
    double m_ambientTemp = 0.0;
    double m_ambientBaro = 0.0;
    double m_ambientRH = 0.0;
    int m_rateCount = 3;
    int m_strokeIndex = 0;
    int m_effortCount = 0;
    double m_flowTolerance = 1.0;
    std::vector<double> m_targetFlows;
    // The alignment's targets: one by hand, two with the mechanical lung.
    std::vector<double> m_alignTargets;
    std::vector<STROKE_STATS> m_strokeStats;
    std::vector<STROKE_STATS> m_strokeSums;
    QVXChanModel m_shapeTable;
    std::mutex m_pointLock;
    std::vector<FLOW_CAL_PNT> m_points;
    int m_lastPlotted = -1;
    std::string m_dumpFolder;
    std::unique_ptr<QVXFlowSetupPnl> m_entryPnl;
    std::unique_ptr<QVXFlowCalPnl> m_calPnl;
    std::unique_ptr<QVXFlowShapeTblResultsPnl> m_resultsPnl;
};
