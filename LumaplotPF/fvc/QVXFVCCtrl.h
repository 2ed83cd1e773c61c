/*
 * Gives access to one shared model through three groups of calls: persisted settings, stored
 * efforts and the live test. Settings are Qt properties whose inline getters read straight from
 * m_model.properties, except that the on/off flags share one getter and one setter keyed by an
 * enum. Efforts and predicted values are added to and removed from the control, while the RT calls
 * serve the running test, whose state sits in m_model.live. For the context menu an effort is
 * chosen first, from the point or sub-graph clicked, and the copy commands then work on that
 * remembered choice, so selection has to come before the point texts.
 */
#pragma once

#include "QVXFVCModel.h"
#include "QVXFVCProperties.h"
#include "QVXFVCRenderer.h"
#include "QVXGraphControlOf.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>

// The spirometry graph: forced expirations as flow-volume loops,
// volume-time curves or flow against lung volume in per cent of TLC, as a
// montage or an overlay, with the predicted loop; during a test the live
// trace point by point, or an incentive picture for children.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXFVCCtrl : public QVXGraphControlOf<QVXFVCCtrl, QVXFVCModel, QVXFVCRenderer>
{
    Q_OBJECT
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(short FlowLabelsEvery READ GetFlowLabelsEvery WRITE SetFlowLabelsEvery)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(short IsovolumeAlignment READ GetIsovolumeAlignment WRITE SetIsovolumeAlignment)
    Q_PROPERTY(int StartVolume READ GetStartVolume WRITE SetStartVolume)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)
    Q_PROPERTY(float VolumeTimeTargetAspectRatio READ GetVolumeTimeTargetAspectRatio WRITE
                   SetVolumeTimeTargetAspectRatio)
    Q_PROPERTY(float FlowVolumeTargetAspectRatio READ GetFlowVolumeTargetAspectRatio WRITE
                   SetFlowVolumeTargetAspectRatio)
    Q_PROPERTY(float PercentTLCTargetAspectRatio READ GetPercentTLCTargetAspectRatio WRITE
                   SetPercentTLCTargetAspectRatio)
    Q_PROPERTY(bool InvertVolumeData READ GetInvertVolumeData WRITE SetInvertVolumeData)
    Q_PROPERTY(bool ConnectPredictedPoints READ GetConnectPredictedPoints WRITE SetConnectPredictedPoints)
    Q_PROPERTY(bool PostAsDottedLine READ GetPostAsDottedLine WRITE SetPostAsDottedLine)
    // The flags, by name for the property pages.
    Q_PROPERTY(bool VolumeInverted READ GetVolumeInverted WRITE SetVolumeInverted)
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(bool FlowGrid READ GetFlowGrid WRITE SetFlowGrid)
    Q_PROPERTY(bool ShowFEV1 READ GetShowFEV1 WRITE SetShowFEV1)
    Q_PROPERTY(bool ExpiratoryOnly READ GetExpiratoryOnly WRITE SetExpiratoryOnly)
    Q_PROPERTY(bool ShowTidal READ GetShowTidal WRITE SetShowTidal)
    Q_PROPERTY(bool RotateGraph READ GetRotateGraph WRITE SetRotateGraph)
    Q_PROPERTY(bool ShowBaselineInEverySubgraph READ GetShowBaselineInEverySubgraph WRITE
                   SetShowBaselineInEverySubgraph)
    Q_PROPERTY(bool ShowPostInEverySubgraph READ GetShowPostInEverySubgraph WRITE SetShowPostInEverySubgraph)
    Q_PROPERTY(bool ShowMaxResponseInEverySubgraph READ GetShowMaxResponseInEverySubgraph WRITE
                   SetShowMaxResponseInEverySubgraph)
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(bool MaintainVolTimeDataAspectRatio READ GetMaintainVolTimeDataAspectRatio WRITE
                   SetMaintainVolTimeDataAspectRatio)
    Q_PROPERTY(bool MaintainFlowVolDataAspectRatio READ GetMaintainFlowVolDataAspectRatio WRITE
                   SetMaintainFlowVolDataAspectRatio)

public:
    // Plain flags: the setter stores the value and repaints.
    enum Flag
    {
        // The enum is unscoped, so these names occupy the class scope and no method can share
        // them; the accessors therefore carry Get and Set prefixes. Each entry is matched by a
        // Q_PROPERTY and an inline accessor pair, and a new flag needs all of these as well as
        // handling in GetFlag and SetFlag.
        VolumeInverted,
        TimeGrid,
        VolumeGrid,
        FlowGrid,
        ShowFEV1,
        ExpiratoryOnly,
        ShowTidal,
        RotateGraph,
        ShowBaselineInEverySubgraph,
        ShowPostInEverySubgraph,
        ShowMaxResponseInEverySubgraph,
        ShowLegend,
        ShowAxisTitles,
        MaintainVolTimeDataAspectRatio,
        MaintainFlowVolDataAspectRatio,
    };
    // The control's code in the graph-type menu ("FVC"), whatever graph it shows.
    static constexpr short GraphTypeFVC = 0;
    // Real-time draw mode.
    static constexpr int16_t RealTimeDrawMode = QVX_DRAW_REALTIME;
    // Copy-points commands of the context menu.
    static constexpr int CopyExpiratoryPoints = 32793;
    // Both command numbers lie above 32767, the largest value of a signed 16-bit short, so they
    // must stay int, as must the parameter of PointsText.
    static constexpr int CopyInspiratoryPoints = 32796;

    explicit QVXFVCCtrl(QWidget* parent = nullptr);
    ~QVXFVCCtrl() override;

    // Static, so the property table can be read without creating a widget.
    static const QVXPropertyTable& Table();
    // Constant, unlike GetGraphType, which returns the persisted choice of picture. Code that
    // wants to know what is being drawn must ask GetGraphType; this value stays 0 even while a
    // volume-time curve is shown.
    short OwnGraphType() const override { return GraphTypeFVC; }
    // Hands out the model itself for writing. A change made through this reference bypasses the
    // setters of this class, and with them the repaint that the flag setters perform. Methods with
    // a parameter named FVC hide this accessor inside their bodies, so there the model has to be
    // reached as m_model.
    QVXFVCModel& FVC() { return m_model; }

    // Persistent properties.
    const QVXFVCProperties& Properties() const { return m_model.properties; }
    // The getters keep no copy in the widget: a value altered in the model's properties is visible
    // here at the next call.
    short GetTimeMax() const { return m_model.properties.TimeMax; }
    void SetTimeMax(short value);
    short GetVolumeMax() const { return m_model.properties.VolumeMax; }
    void SetVolumeMax(short value);
    short GetTimeLabelsEvery() const { return m_model.properties.TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    short GetVolumeLabelsEvery() const { return m_model.properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    short GetFlowLabelsEvery() const { return m_model.properties.FlowLabelsEvery; }
    void SetFlowLabelsEvery(short value);
    short GetGraphType() const { return m_model.properties.GraphType; }
    void SetGraphType(short value);
    short GetIsovolumeAlignment() const { return m_model.properties.IsovolumeAlignment; }
    void SetIsovolumeAlignment(short value);
    // An int in millilitres, as the setter's parameter tells, whereas the axis limits and label
    // intervals around it are shorts.
    int GetStartVolume() const { return m_model.properties.StartVolume; }
    void SetStartVolume(int millilitres);
    short GetTimeMin() const { return m_model.properties.TimeMin; }
    void SetTimeMin(short value);
    // The three target ratios are separate fields, one for each kind of graph, so a caller must
    // pick the one that belongs to the graph type in use.
    float GetVolumeTimeTargetAspectRatio() const { return m_model.properties.VolumeTimeTargetAspectRatio; }
    void SetVolumeTimeTargetAspectRatio(float value);
    float GetFlowVolumeTargetAspectRatio() const { return m_model.properties.FlowVolumeTargetAspectRatio; }
    void SetFlowVolumeTargetAspectRatio(float value);
    float GetPercentTLCTargetAspectRatio() const { return m_model.properties.PercentTLCTargetAspectRatio; }
    void SetPercentTLCTargetAspectRatio(float value);
    // A different setting from the flag VolumeInverted despite the similar name. This one has a
    // field accessor and a setter of its own and does not pass through SetFlag.
    bool GetInvertVolumeData() const { return m_model.properties.InvertVolumeData; }
    void SetInvertVolumeData(bool value);
    bool GetConnectPredictedPoints() const { return m_model.properties.ConnectPredictedPoints; }
    void SetConnectPredictedPoints(bool value);
    bool GetPostAsDottedLine() const { return m_model.properties.PostAsDottedLine; }
    void SetPostAsDottedLine(bool value);
    // The named flag getters and setters below all end in this pair, so a change in how flags are
    // stored or repainted is made here once.
    bool GetFlag(Flag flag) const;
    void SetFlag(Flag flag, bool value);
    bool GetVolumeInverted() const { return GetFlag(VolumeInverted); }
    void SetVolumeInverted(bool value) { SetFlag(VolumeInverted, value); }
    bool GetTimeGrid() const { return GetFlag(TimeGrid); }
    void SetTimeGrid(bool value) { SetFlag(TimeGrid, value); }
    bool GetVolumeGrid() const { return GetFlag(VolumeGrid); }
    void SetVolumeGrid(bool value) { SetFlag(VolumeGrid, value); }
    bool GetFlowGrid() const { return GetFlag(FlowGrid); }
    void SetFlowGrid(bool value) { SetFlag(FlowGrid, value); }
    bool GetShowFEV1() const { return GetFlag(ShowFEV1); }
    void SetShowFEV1(bool value) { SetFlag(ShowFEV1, value); }
    bool GetExpiratoryOnly() const { return GetFlag(ExpiratoryOnly); }
    void SetExpiratoryOnly(bool value) { SetFlag(ExpiratoryOnly, value); }
    bool GetShowTidal() const { return GetFlag(ShowTidal); }
    void SetShowTidal(bool value) { SetFlag(ShowTidal, value); }
    bool GetRotateGraph() const { return GetFlag(RotateGraph); }
    void SetRotateGraph(bool value) { SetFlag(RotateGraph, value); }
    bool GetShowBaselineInEverySubgraph() const { return GetFlag(ShowBaselineInEverySubgraph); }
    void SetShowBaselineInEverySubgraph(bool value) { SetFlag(ShowBaselineInEverySubgraph, value); }
    bool GetShowPostInEverySubgraph() const { return GetFlag(ShowPostInEverySubgraph); }
    void SetShowPostInEverySubgraph(bool value) { SetFlag(ShowPostInEverySubgraph, value); }
    bool GetShowMaxResponseInEverySubgraph() const { return GetFlag(ShowMaxResponseInEverySubgraph); }
    void SetShowMaxResponseInEverySubgraph(bool value) { SetFlag(ShowMaxResponseInEverySubgraph, value); }
    bool GetShowLegend() const { return GetFlag(ShowLegend); }
    void SetShowLegend(bool value) { SetFlag(ShowLegend, value); }
    bool GetShowAxisTitles() const { return GetFlag(ShowAxisTitles); }
    void SetShowAxisTitles(bool value) { SetFlag(ShowAxisTitles, value); }
    bool GetMaintainVolTimeDataAspectRatio() const { return GetFlag(MaintainVolTimeDataAspectRatio); }
    void SetMaintainVolTimeDataAspectRatio(bool value) { SetFlag(MaintainVolTimeDataAspectRatio, value); }
    bool GetMaintainFlowVolDataAspectRatio() const { return GetFlag(MaintainFlowVolDataAspectRatio); }
    void SetMaintainFlowVolDataAspectRatio(bool value) { SetFlag(MaintainFlowVolDataAspectRatio, value); }

    // Efforts.
    void ClearEfforts();
    short CountEfforts() const { return m_model.CountEfforts(); }
    bool Draw() override;
    // The effort is identified by its colour index, not by its position, so counting from 0 up to
    // CountEfforts is no substitute for knowing the index.
    bool RemoveEffort(int32_t colorIndex);
    bool RemovePredictedData();
    int32_t AddEffort2(QVXFVCEffort* effort);
    // Ten doubles in a row: the compiler cannot notice two swapped values, so check the order at
    // each call. Here FVC comes first and TLC and RV last.
    int32_t AddPredictedData(double FVC, double FEFMax, double FEF25, double FEF50, double FEF75,
                             double FIF25, double FIF50, double FIF75, double TLC, double RV);
    // The order of the volumes differs from AddPredictedData: FEV1 leads and FVC closes the list.
    // The three raw traces also share one type and run inspiratory, expiratory, tidal, so a swap
    // compiles without complaint.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, bool artificial, double FEV1, double TLC,
                      double RV, double IC, double FVC, const std::vector<uint8_t>& inspiratoryRawData,
                      const std::vector<uint8_t>& expiratoryRawData,
                      const std::vector<uint8_t>& tidalRawData);

    // Real time.
    void RTClear();
    // The sample's time comes last, after flow and volume; all three are doubles, so a wrong order
    // is not caught at compile time.
    void RTAddPoint(double flow, double volume, double time);
    // Not const, unlike GetDataMaxTime, so it cannot be called from the const methods of this
    // class.
    short GetActualVolumeAxisMax();
    void RTSetPrevFVC(double FVC, double FEFMax);
    void RTDrawBaseline(QVXFVCEffort* effort);
    short GetDataMaxTime() const;
    void RTSetExpiring(bool expiring);
    // One letter away from RTSetPrevFVC, but it takes a single value where that one also takes
    // FEFMax, so mixing up the two names fails to compile.
    void RTSetPredFVC(double predictedFVC);

    // The effort a right click at the point (widget coordinates) chooses
    // for the copy-points commands; null outside every sub-graph.
    const QVXFVCEffort* ContextEffortAt(const QPointF& point);
    // Point texts of the context effort's traces; empty without one.
    std::string ExpiratoryPointsText() const;
    // Takes no argument, as its expiratory twin does not: the result depends on the effort chosen
    // beforehand through ContextEffortAt or SelectContextSubgraph.
    std::string InspiratoryPointsText() const;

    // Read-only for callers. QVXFVCIncentive::Paint takes the same type by non-const reference
    // instead, because painting the cake flips a field in it.
    const QVXFVCLiveState& LiveState() const { return m_model.live; }

protected:
    // The efforts of the current visit.
    bool LoadVisitData(IQVXExCalc& server) override;
    bool UsesLivePicture() const override;
    // The argument is the mode being left, so the mode now in force has to be read from the
    // control.
    void OnDrawModeChanged(short previousMode) override;
    QList<QVXMenuItem> OwnMenu() const override;
    bool SelectContextSubgraph(int subgraph) override;
    QString PointsText(int command) const override;
    // Const, so a double click finds its sub-graph without changing the context effort, which
    // SelectContextSubgraph is free to do.
    int DoubleClickSubgraph(const QPoint& point) const override;

private:
    // The method has the same name as its return type, so inside this class the type must be
    // written with its QVXFVCChartData qualifier.
    QVXFVCChartData::BuildOptions BuildOptions() const;
    // The incentive painter never sees a volume: it knows only a step out of live.incentiveSteps.
    // The volume therefore has to become a step before the picture is painted.
    void IncentiveStep(double volume);
    // The incentive pictures are graph types like the curves, with clown, rooster, balloon and
    // cake as separate values, so this test must cover all four.
    bool IsIncentive() const;
    void ShiftLiveTrace(bool flowVolume);

    // Null means that no effort is chosen, the state in which the point texts are empty.
    const QVXFVCEffort* m_contextEffort = nullptr;
    uint64_t m_contextGeneration = 0;
};
