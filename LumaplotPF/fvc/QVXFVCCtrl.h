#pragma once

#include "QVXFVCColorBook.h"
#include "QVXFVCModel.h"
#include "QVXFVCProperties.h"
#include "QVXFVCRenderer.h"
#include "QVXGraphControl.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>

class IQVXExCalc;
class IQVXExCalcClient;

// The spirometry graph: forced expirations as flow-volume loops,
// volume-time curves or flow against lung volume in per cent of TLC, as a
// montage or an overlay, with the predicted loop; during a test the live
// trace point by point, or an incentive picture for children.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXFVCCtrl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(short FlowLabelsEvery READ GetFlowLabelsEvery WRITE SetFlowLabelsEvery)
    Q_PROPERTY(short SampleSubgraphCount READ GetSampleSubgraphCount WRITE SetSampleSubgraphCount)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(short IsovolumeAlignment READ GetIsovolumeAlignment WRITE SetIsovolumeAlignment)
    Q_PROPERTY(short DrawMode READ GetDrawMode WRITE SetDrawMode)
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
    Q_PROPERTY(bool CalcObjectAttached READ GetCalcObjectAttached)

public:
    // Plain flags: the setter stores the value and repaints.
    enum Flag
    {
        VolumeInverted,
        TimeGrid,
        VolumeGrid,
        FlowGrid,
        ShowFEV1,
        ShowTitle,
        ExpiratoryOnly,
        ShowTidal,
        RotateGraph,
        ShowBaselineInEverySubgraph,
        ShowPostInEverySubgraph,
        ShowMaxResponseInEverySubgraph,
        ShowLegend,
        ShowSubtitle,
        ShowAxisTitles,
        MaintainVolTimeDataAspectRatio,
        MaintainFlowVolDataAspectRatio,
    };
    // Effort filters: the setter reloads from the server when loaded.
    enum Filter
    {
        PredFilter,
        PreFilter,
        ChlgFilter,
        PostFilter,
        StageFilter,
        AllSelectedFilter,
        ExFVLFilter,
        AllSelectedPreFilter,
        AllSelectedPostFilter,
    };
    // Real-time draw mode.
    static constexpr int16_t RealTimeDrawMode = 2;

    explicit QVXFVCCtrl(QWidget* parent = nullptr);
    ~QVXFVCCtrl() override;

    // Persistent properties.
    const QVXFVCProperties& Properties() const { return m_properties; }
    short GetTimeMax() const { return m_properties.TimeMax; }
    void SetTimeMax(short value);
    short GetVolumeMax() const { return m_properties.VolumeMax; }
    void SetVolumeMax(short value);
    short GetTimeLabelsEvery() const { return m_properties.TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value);
    short GetVolumeLabelsEvery() const { return m_properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value);
    short GetFlowLabelsEvery() const { return m_properties.FlowLabelsEvery; }
    void SetFlowLabelsEvery(short value);
    short GetSampleSubgraphCount() const { return m_properties.SampleSubgraphCount; }
    void SetSampleSubgraphCount(short value);
    short GetGraphType() const { return m_properties.GraphType; }
    void SetGraphType(short value);
    short GetIsovolumeAlignment() const { return m_properties.IsovolumeAlignment; }
    void SetIsovolumeAlignment(short value);
    short GetDrawMode() const { return m_properties.DrawMode; }
    void SetDrawMode(short value);
    int GetStartVolume() const { return m_properties.StartVolume; }
    void SetStartVolume(int millilitres);
    short GetTimeMin() const { return m_properties.TimeMin; }
    void SetTimeMin(short value);
    float GetVolumeTimeTargetAspectRatio() const { return m_properties.VolumeTimeTargetAspectRatio; }
    void SetVolumeTimeTargetAspectRatio(float value);
    float GetFlowVolumeTargetAspectRatio() const { return m_properties.FlowVolumeTargetAspectRatio; }
    void SetFlowVolumeTargetAspectRatio(float value);
    float GetPercentTLCTargetAspectRatio() const { return m_properties.PercentTLCTargetAspectRatio; }
    void SetPercentTLCTargetAspectRatio(float value);
    bool GetInvertVolumeData() const { return m_properties.InvertVolumeData; }
    void SetInvertVolumeData(bool value);
    bool GetConnectPredictedPoints() const { return m_properties.ConnectPredictedPoints; }
    void SetConnectPredictedPoints(bool value);
    bool GetPostAsDottedLine() const { return m_properties.PostAsDottedLine; }
    void SetPostAsDottedLine(bool value);
    bool GetFlag(Flag flag) const;
    void SetFlag(Flag flag, bool value);
    bool GetFilter(Filter filter) const;
    void SetFilter(Filter filter, bool value);
    bool GetCalcObjectAttached() const { return m_server != nullptr; }
    bool IsModified() const { return m_modified; }
    // Every persistent property back to its default.
    void ResetState();

    // Efforts.
    void ClearEfforts();
    short CountEfforts() const { return m_model.CountEfforts(); }
    bool Draw();
    bool RemoveEffort(int32_t colorIndex);
    bool RemovePredictedData();
    int32_t AddEffort2(QVXFVCEffort* effort);
    int32_t AddPredictedData(double FVC, double FEFMax, double FEF25, double FEF50, double FEF75,
                             double FIF25, double FIF50, double FIF75, double TLC, double RV);
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, bool artificial, double FEV1, double TLC,
                      double RV, double IC, double FVC, const std::vector<uint8_t>& inspiratoryRawData,
                      const std::vector<uint8_t>& expiratoryRawData,
                      const std::vector<uint8_t>& tidalRawData);
    // Calculation server: the graph reloads its efforts from the server's
    // current visit on every visit change.
    void AttachCalcObject(IQVXExCalc* server);
    void DetachCalcObject();
    void OnVisitChange();
    void SetAllowGraphTypeChanges(bool allow) { m_allowGraphTypeChanges = allow; }

    // Real time.
    void RTClear();
    void RTAddPoint(double flow, double volume, double time);
    short GetActualVolumeAxisMax();
    void RTSetPrevFVC(double FVC, double FEFMax);
    void RTDrawBaseline(QVXFVCEffort* effort);
    short GetDataMaxTime() const;
    void RTSetExpiring(bool expiring);
    void RTSetPredFVC(double predictedFVC);
    // Plays a named sound of the incentive pictures; silent by default.
    void SetSoundPlayer(std::function<void(const QString&)> player) { m_soundPlayer = std::move(player); }

    // The effort a right click at the point (widget coordinates) chooses
    // for the copy-points commands; null outside every sub-graph.
    const QVXFVCEffort* ContextEffortAt(const QPointF& point);
    // Point texts of the context effort's traces; empty without one.
    std::string ExpiratoryPointsText() const;
    std::string InspiratoryPointsText() const;

    QVXFVCRenderer& Renderer() override { return m_renderer; }
    QVXFVCModel& Model() { return m_model; }
    const QVXFVCLiveState& LiveState() const { return m_live; }
    // The live picture and how it was drawn (whole repaints vs. segments).
    const QImage& LivePicture() const { return m_livePicture; }
    int LiveFullRepaints() const { return m_liveFullRepaints; }
    int LiveSegments() const { return m_liveSegments; }

signals:
    void DblClickGraph(short subgraph);
    void SelectGraph(short graphType);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The palette's colour bookkeeping for the effort list.
    class ColorBook : public QVXFVCColorBook
    {
    public:
        int AllocateColor(int16_t testMode) override;
        bool ReserveColor(int index) override;
        void ReleaseColor(int index) override;
        void ClearColors() override { m_inUse.fill(false); }
        QVXColorRef GetColor(int index) const override;

    private:
        std::array<bool, 23> m_inUse{};
    };

    void Changed(bool repaint = true);
    void ReloadIfLoaded();
    QVXFVCChartData::BuildOptions BuildOptions() const;
    void RepaintLive();
    void IncentiveStep(double volume);
    bool IsIncentive() const;
    void ShiftLiveTrace(bool flowVolume);

    QVXFVCProperties m_properties;
    ColorBook m_colors;
    QVXFVCModel m_model{m_colors};
    QVXFVCLiveState m_live;
    QVXFVCRenderer m_renderer{m_model, m_properties, m_live};
    IQVXExCalc* m_server = nullptr;
    std::shared_ptr<IQVXExCalcClient> m_notifyClient;
    bool m_dataLoaded = false;
    bool m_modified = false;
    bool m_allowGraphTypeChanges = false;
    const QVXFVCEffort* m_contextEffort = nullptr;
    uint64_t m_contextGeneration = 0;
    QImage m_livePicture;
    int m_liveFullRepaints = 0;
    int m_liveSegments = 0;
    std::function<void(const QString&)> m_soundPlayer;
};
