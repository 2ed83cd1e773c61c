#pragma once

#include "QVXGraphModel.h"
#include "QVXGraphRenderer.h"
#include "QVXPropertyImage.h"
#include "QVXPropertyTable.h"
#include "QVXSound.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class IQVXExCalc;
class QMenu;
class QVXChartLiveCanvas;

// Commands of the controls' context menus.
enum QVXGraphCommand : int
{
    QVX_CMD_SEPARATOR = 0,
    QVX_CMD_PROPERTIES = 57860,
    QVX_CMD_GRAPH_TYPE_FIRST = 32772, // graph type code = command - QVX_CMD_GRAPH_TYPE_FIRST
    QVX_CMD_GRAPH_TYPE_LAST = 32789,
    QVX_CMD_COPY_IMAGE = 32792,
    QVX_CMD_COPY_POINTS_FIRST = 32793, // a control's own copy-points commands
    QVX_CMD_COPY_POINTS_LAST = 32797,
};

// Graph type codes of the graph-type menu and of SelectGraph.
constexpr short QVX_GRAPH_TYPE_COUNT = 18;
constexpr short QVX_GRAPH_TYPE_NONE = 17;

struct QVXMenuItem
{
    int command = QVX_CMD_SEPARATOR;
    QString text;
};

// A picture of a control for the clipboard or a file.
struct QVXGraphImage
{
    QByteArray svg;
    QImage png;
};

// The base every graph control derives from. A control is a model (its data
// and properties, a QVXGraphModel), a renderer that paints the model on any
// painter, and its property table; this widget adds the calculation-server
// link, mouse handling, the context menu with the shared commands, live mode
// and the property image, once for all controls.
class QVXGraphControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool CalcObjectAttached READ GetCalcObjectAttached WRITE SetCalcObjectAttached)
    Q_PROPERTY(short DrawMode READ GetDrawMode WRITE SetDrawMode)
    Q_PROPERTY(bool ShowTitle READ GetShowTitle WRITE SetShowTitle)
    Q_PROPERTY(bool ShowSubtitle READ GetShowSubtitle WRITE SetShowSubtitle)
    Q_PROPERTY(short SampleSubgraphCount READ GetSampleSubgraphCount WRITE SetSampleSubgraphCount)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled)
    Q_PROPERTY(bool PredFilter READ GetPredFilter WRITE SetPredFilter)
    Q_PROPERTY(bool PreFilter READ GetPreFilter WRITE SetPreFilter)
    Q_PROPERTY(bool ChlgFilter READ GetChlgFilter WRITE SetChlgFilter)
    Q_PROPERTY(bool PostFilter READ GetPostFilter WRITE SetPostFilter)
    Q_PROPERTY(bool StageFilter READ GetStageFilter WRITE SetStageFilter)
    Q_PROPERTY(bool AllSelectedFilter READ GetAllSelectedFilter WRITE SetAllSelectedFilter)
    Q_PROPERTY(bool ExFVLFilter READ GetExFVLFilter WRITE SetExFVLFilter)
    Q_PROPERTY(bool AllSelectedPreFilter READ GetAllSelectedPreFilter WRITE SetAllSelectedPreFilter)
    Q_PROPERTY(bool AllSelectedPostFilter READ GetAllSelectedPostFilter WRITE SetAllSelectedPostFilter)

public:
    explicit QVXGraphControl(QWidget* parent = nullptr);
    ~QVXGraphControl() override;

    virtual QVXGraphModel& Model() = 0;
    const QVXGraphModel& Model() const { return const_cast<QVXGraphControl*>(this)->Model(); }
    virtual QVXGraphRenderer& Renderer() = 0;
    virtual const QVXPropertyTable& PropertyTable() const = 0;
    // The control's code among the graph types (QVX_GRAPH_TYPE_NONE when it has none).
    virtual short OwnGraphType() const { return QVX_GRAPH_TYPE_NONE; }

    // Paints the graph on any painter: a report page, an SVG, the
    // clipboard's picture, a test's recorder. The sub-graph cells kept for
    // the screen's clicks stay those of the last paint on screen.
    void Render(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target);

    // Calculation-server link. The server calls DetachCalcObject and
    // OnVisitChange (and a control's own names) through the notify list.
    void AttachCalcObject(IQVXExCalc* server);
    void DetachCalcObject();
    // Reads the current visit's data from the attached server
    // (LoadVisitData), then draws them and counts them as loaded.
    virtual void OnVisitChange();
    bool GetCalcObjectAttached() const { return m_server != nullptr; }
    // Read-only for hosts: writes are ignored.
    void SetCalcObjectAttached(bool) {}
    IQVXExCalc* CalcObject() const { return m_server; }
    bool IsDataLoaded() const { return m_dataLoaded; }

    // Leaves sample mode and shows the data; a control adds building its
    // chart data. False when there is nothing to draw.
    virtual bool Draw();
    // Repaints: the live picture while the widget shows it, else the widget.
    void Refresh();

    // Property look-up by name for the property pages, letter case ignored.
    const QVXPropertyInfo* FindProperty(QStringView name) const;
    // Every persisted property back to its default; data and server link stay.
    void ResetState();
    // Saves the properties into a property image (store) or loads them from
    // one. An image that is not this control's, or is cut, long or damaged,
    // resets the state instead of being read; false then.
    bool ExchangeProperties(QByteArray& image, bool store);
    QVXPropertyImage::Result LastExchangeResult() const { return m_lastExchange; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Shared commands.
    void DrawToClipboard();
    QVXGraphImage MakeImage(const QSize& sizeDots) const;
    void SetAllowGraphTypeChanges(bool allow) { m_allowGraphTypeChanges = allow; }
    bool AllowGraphTypeChanges() const { return m_allowGraphTypeChanges; }
    // The context menu for a right click at a point of the control; the
    // caller owns it. Its actions run RunCommand.
    QMenu* BuildContextMenu(const QPoint& clientPoint);
    // Where the last context menu was asked for, in client pixels: a command
    // that acts on a place of the graph acts there.
    QPoint ContextMenuPoint() const { return m_contextPoint; }
    void RunCommand(int command);
    static QString GraphTypeText(short code);
    // The property pages: the pages' library installs the frame that shows them.
    using PropertyFrame = std::function<void(QVXGraphControl& control)>;
    static void SetPropertyFrame(PropertyFrame frame);
    void OnProperties();

    // Shared properties.
    short GetDrawMode() const { return Model().drawMode; }
    void SetDrawMode(short drawMode);
    bool GetShowTitle() const { return Model().showTitle; }
    void SetShowTitle(bool show);
    bool GetShowSubtitle() const { return Model().showSubtitle; }
    void SetShowSubtitle(bool show);
    short GetSampleSubgraphCount() const { return Model().sampleSubgraphCount; }
    void SetSampleSubgraphCount(short count);
    bool GetEnabled() const { return Model().enabled; }
    void SetEnabled(bool enabled);

    // Effort filters: a change reloads from the server when its data are loaded.
    const QVXEffortFilters& Filters() const { return Model().filters; }
    bool GetPredFilter() const { return Filters().PredFilter; }
    void SetPredFilter(bool on) { SetFilter(&QVXEffortFilters::PredFilter, on); }
    bool GetPreFilter() const { return Filters().PreFilter; }
    void SetPreFilter(bool on) { SetFilter(&QVXEffortFilters::PreFilter, on); }
    bool GetChlgFilter() const { return Filters().ChlgFilter; }
    void SetChlgFilter(bool on) { SetFilter(&QVXEffortFilters::ChlgFilter, on); }
    bool GetPostFilter() const { return Filters().PostFilter; }
    void SetPostFilter(bool on) { SetFilter(&QVXEffortFilters::PostFilter, on); }
    bool GetStageFilter() const { return Filters().StageFilter; }
    void SetStageFilter(bool on) { SetFilter(&QVXEffortFilters::StageFilter, on); }
    bool GetAllSelectedFilter() const { return Filters().AllSelectedFilter; }
    void SetAllSelectedFilter(bool on) { SetFilter(&QVXEffortFilters::AllSelectedFilter, on); }
    bool GetExFVLFilter() const { return Filters().ExFVLFilter; }
    void SetExFVLFilter(bool on) { SetFilter(&QVXEffortFilters::ExFVLFilter, on); }
    bool GetAllSelectedPreFilter() const { return Filters().AllSelectedPreFilter; }
    void SetAllSelectedPreFilter(bool on) { SetFilter(&QVXEffortFilters::AllSelectedPreFilter, on); }
    bool GetAllSelectedPostFilter() const { return Filters().AllSelectedPostFilter; }
    void SetAllSelectedPostFilter(bool on) { SetFilter(&QVXEffortFilters::AllSelectedPostFilter, on); }

    // Sound of the incentive pictures; silent unless a program hands one over.
    void SetSound(std::shared_ptr<QVXSound> sound);
    QVXSound& Sound() const { return *m_sound; }

    // The cached picture of this control's live graph (one per control);
    // its full repaints draw through the renderer.
    QVXChartLiveCanvas& LiveCanvas();
    bool HasLiveCanvas() const { return m_liveCanvas != nullptr; }
    // The live picture and how it was drawn (whole repaints vs. segments).
    const QImage& LivePicture() const;
    int LiveFullRepaints() const;
    int LiveSegments() const;
    // Shows or hides the real-time picture in the chart's text area.
    void ShowRealTimePicture(bool show);
    bool IsRealTimePictureShown() const { return m_realTimePictureShown; }

signals:
    void DblClickGraph(short nSubgraph);
    void SelectGraph(short nGraphType);
    void Click();
    void MouseDown(short Button, short Shift, int x, int y);
    void MouseMove(short Button, short Shift, int x, int y);
    void MouseUp(short Button, short Shift, int x, int y);

protected:
    // Sets every property to its default; call at the end of the derived
    // constructor, when the model and the table exist.
    void InitializeProperties();
    void SetDataLoaded(bool loaded) { m_dataLoaded = loaded; }
    // After a property change: marks the control modified and repaints
    // (Refresh) when asked.
    void PropertyChanged(bool repaint = true);
    // RTClear begins the host's live trace: the live graph shows its points,
    // no longer the sample, even before the host's first Draw.
    void BeginLiveTrace() { Model().liveTraceBegun = true; }
    // After a property that the built chart data depend on changed: the
    // host's data are built again (Draw). Before the host's first Draw the
    // control keeps its sample, built again for the new value and still
    // labelled as a sample: a setter never turns the sample into a
    // patient's picture, nor into an empty one.
    void RebuildForProperty();
    // Builds the sample picture again for the current properties, its label
    // included. By default nothing is built: the renderer fits the sample to
    // the properties as it draws.
    virtual void RebuildSample() {}
    // Stores a property's value as given (the caller applies its range) and repaints.
    template <class Value> void SetProperty(Value& member, std::type_identity_t<Value> value)
    {
        member = value;
        PropertyChanged();
    }
    // A live graph whose axes the control grows itself: a point beyond them
    // is drawn clipped, never a reason to repaint the picture.
    void SetLiveWindowFixed(bool fixed);
    // Stores the maximum of a live axis (0: automatic). Switched back to
    // automatic in real-time draw mode, the live axis becomes `automaticMax`.
    void SetLiveAxisMax(int16_t& property, int16_t value, double& liveAxisMax, double automaticMax);
    // Reads what the control shows of the current visit for OnVisitChange;
    // a failed server call keeps what was read before it. False when the
    // control takes nothing from the server (then nothing is drawn).
    virtual bool LoadVisitData(IQVXExCalc&) { return false; }
    // Right after a server is attached, before the notify list and the
    // visit: a control reads what it needs once (its variable definitions).
    virtual void OnCalcObjectAttached(IQVXExCalc&) {}
    // A notify call by name other than DetachCalcObject and OnVisitChange;
    // true when the control handles it.
    virtual bool InvokeByName(const std::string& name);
    // Whether DrawMode may change to that value now; a refused change leaves everything as it was.
    virtual bool AcceptsDrawMode(short) const { return true; }
    // After a DrawMode change; the control sets up or leaves its live graph.
    virtual void OnDrawModeChanged(short previousMode);
    // After a property image was loaded or the state reset.
    virtual void OnPropertiesLoaded() {}

    // A control that shows one graph and no effort to copy: its menu has no
    // "Copy Points" and every double click names graph 0.
    virtual bool IsSingleGraph() const { return false; }
    // The control's own context menu (used while graph-type changes are not allowed).
    virtual QList<QVXMenuItem> OwnMenu() const;
    // A command of the control's own menu that the shared ones do not cover;
    // true when the control ran it.
    virtual bool RunOwnCommand(int) { return false; }
    // A right click on sub-graph i (-1: none); true when that sub-graph
    // shows an effort whose points can be copied.
    virtual bool SelectContextSubgraph(int subgraph);
    // Text of a copy-points command; empty copies nothing.
    virtual QString PointsText(int command) const;
    // Sub-graph a double click at the point reports, -1 for none.
    virtual int DoubleClickSubgraph(const QPoint& point) const;
    virtual QVXRenderTarget ScreenTarget() const;
    // Whether the widget shows the cached live picture: in real-time draw
    // mode, unless a control draws some live graphs whole (a picture).
    virtual bool UsesLivePicture() const { return GetDrawMode() == QVX_DRAW_REALTIME; }
    // Repaints the whole live picture at the widget's size; a control that
    // sets its chart up for live drawing first does so here.
    virtual void RepaintLivePicture();

    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts each kept property of a loaded image that differs from the
    // control's value before the load (`before`, in table order) through its setter.
    void ApplySetterRules(const std::vector<QVariant>& before);
    class NotifyClient;
    void SetFilter(bool QVXEffortFilters::*filter, bool on);
    void ReportServerFailure();
    void FollowClientSize();
    // The whole widget rectangle (or the live picture), the renderer's drawing on white.
    void PaintWhole(QPainter& painter, const QRectF& bounds);

    IQVXExCalc* m_server = nullptr;
    std::shared_ptr<NotifyClient> m_notifyClient;
    bool m_dataLoaded = false;
    bool m_allowGraphTypeChanges = false;
    bool m_modified = false;
    bool m_applyingSetterRules = false;
    QVXPropertyImage::Result m_lastExchange = QVXPropertyImage::Result::Done;
    std::shared_ptr<QVXSound> m_sound;
    std::unique_ptr<QVXChartLiveCanvas> m_liveCanvas;
    int m_realTimePictureArea = -1;
    bool m_realTimePictureShown = false;
    bool m_liveWindowFixed = false;
    bool m_leftButtonDown = false;
    QPoint m_contextPoint;
};
