/*
 * Serves as the common base of the graph widgets: it links them to a calculation server, draws
 * them on screen, into pictures and live, and handles their properties, menus and mouse signals. A
 * visit change from the server reaches OnVisitChange through NotifyClient, which loads the data
 * and calls Draw. Property setters store into the model, mark the control modified and usually end
 * in Refresh, which either schedules a paint or redraws the cached live picture. Real-time mode
 * also ties the chart's size to the window and leaves exported pictures empty.
 */
#include "QVXGraphControl.h"

#include "IQVXExCalc.h"
#include "QVXChartLiveCanvas.h"
#include "QVXLumaplotPFApp.h"
#include "QVXUIHooks.h"

#include <QActionGroup>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSvgGenerator>

namespace
{
const char* const graphTypeTexts[QVX_GRAPH_TYPE_COUNT] = {
    "FVC",  "Lung Volumes", "SVC",    "MVV",     "DLCO", "Pleth",    "FRC",     "DLCO Dx",       "BRP Trend",
    "SBN2", "Mip/Mep",      "Static", "Dynamic", "P100", "DeltaCO2", "3-D FVC", "FEV1 Lung Age", "<None>",
};

// Size of a picture of a control that has never been shown.
constexpr int defaultImageWidth = 640;
constexpr int defaultImageHeight = 480;

// One frame serves all controls in the process; it stays empty until SetPropertyFrame installs
// one.
QVXGraphControl::PropertyFrame& InstalledPropertyFrame()
{
    static QVXGraphControl::PropertyFrame frame;
    return frame;
}

// Each button is one bit, so left and right held together give 3.
short ButtonCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

// Shift, Control and Alt are the bits 1, 2 and 4, so Control with Alt gives 6.
short ShiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}
} // namespace

// The control's entry on the server's notify list. The server may keep it
// longer than the control lives, so it forgets the control when that goes.
class QVXGraphControl::NotifyClient : public IQVXExCalcClient
{
public:
    explicit NotifyClient(QVXGraphControl* control) : m_control(control) {}
    void Forget() { m_control = nullptr; }

    // The two names known here are handled first and count as taken whatever their outcome; other
    // names go to InvokeByName. Once the control is forgotten, each call answers false without
    // touching it.
    bool Invoke(const std::string& name) override
    {
        if (m_control == nullptr)
            return false;
        if (name == "DetachCalcObject")
        {
            m_control->DetachCalcObject();
            return true;
        }
        if (name == "OnVisitChange")
        {
            m_control->OnVisitChange();
            return true;
        }
        return m_control->InvokeByName(name);
    }

private:
    QVXGraphControl* m_control;
};

QVXGraphControl::QVXGraphControl(QWidget* parent) : QWidget(parent), m_sound(QVXMakeSilentSound())
{
    // Without tracking, Qt delivers move events only while a button is held, and MouseMove would
    // stay silent otherwise.
    setMouseTracking(true);
}

QVXGraphControl::~QVXGraphControl()
{
    // Leaving the notify list comes first. Forget then covers a server that still shares ownership
    // of the client, whose pointer to this control would dangle.
    DetachCalcObject();
    if (m_notifyClient)
        m_notifyClient->Forget();
}

void QVXGraphControl::InitializeProperties()
{
    PropertyTable().Reset(Model());
    // QWidget's own method is called because SetEnabled would also mark the control modified and
    // repaint it.
    QWidget::setEnabled(Model().enabled);
    OnPropertiesLoaded();
    // Cleared last, so that whatever OnPropertiesLoaded does to the flag does not make a new
    // control look changed.
    m_modified = false;
}

void QVXGraphControl::Render(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target)
{
    // A picture drawn elsewhere (a report, the clipboard) leaves the cells of
    // the screen, where the clicks arrive, as they were.
    QVXGraphModel& model = Model();
    std::vector<QRect> rects = model.subgraphRects;
    std::vector<QVXChartLayout> layouts = model.subgraphLayouts;
    int count = model.subgraphCount;
    painter.save();
    Renderer().Draw(painter, bounds, target);
    painter.restore();
    model.subgraphRects = std::move(rects);
    model.subgraphLayouts = std::move(layouts);
    model.subgraphCount = count;
}

QVXRenderTarget QVXGraphControl::ScreenTarget() const
{
    QVXRenderTarget target;
    target.dotsPerInch = logicalDpiX();
    target.verticalDotsPerInch = logicalDpiY();
    return target;
}

void QVXGraphControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (UsesLivePicture())
    {
        // The cached picture is redrawn here when it does not match the window, as before the
        // first live paint; otherwise painting is just a copy.
        if (LiveCanvas().Image().size() != size())
            RepaintLivePicture();
        painter.drawImage(QPoint(0, 0), LiveCanvas().Image());
        return;
    }
    PaintWhole(painter, QRectF(rect()));
}

// Shared by the ordinary paint event and the live canvas's paint routine, so both show the same
// picture.
void QVXGraphControl::PaintWhole(QPainter& painter, const QRectF& bounds)
{
    // The widget paints opaquely, and the renderers leave the edges round
    // the montage's cells as they found them.
    painter.fillRect(bounds, Qt::white);
    painter.save();
    Renderer().Draw(painter, bounds, ScreenTarget());
    painter.restore();
}

// --- Calculation-server link ---

void QVXGraphControl::AttachCalcObject(IQVXExCalc* server)
{
    if (server == nullptr)
        return;
    // The old link is undone first, so that the old server does not go on notifying this control.
    if (m_server != nullptr)
        DetachCalcObject();
    m_server = server;
    OnCalcObjectAttached(*server);
    // The client is created once and used again for later servers, since detaching keeps it.
    if (!m_notifyClient)
        m_notifyClient = std::make_shared<NotifyClient>(this);
    if (FAILED(m_server->AddToNotifyList(m_notifyClient)))
    {
        ReportServerFailure();
        return;
    }
    int32_t hasVisitData = 0;
    if (FAILED(m_server->HasVisitData(&hasVisitData)))
    {
        ReportServerFailure();
        return;
    }
    // A server that already holds a visit sends no change for it at this point, so the visit is
    // loaded at once.
    if (hasVisitData == 1)
        OnVisitChange();
}

void QVXGraphControl::DetachCalcObject()
{
    // Makes a second call harmless, as when the destructor runs after the server has already asked
    // to detach.
    if (m_server == nullptr)
        return;
    // The server may be closing; a failure here changes nothing for the control.
    m_server->RemoveFromNotifyList(m_notifyClient.get());
    m_server = nullptr;
    // With the flag down, SetFilter stores its value without trying to load data.
    m_dataLoaded = false;
}

void QVXGraphControl::ReportServerFailure()
{
    // Needs m_server to be set, so AttachCalcObject calls it only after storing the server.
    const QVXExCalcException& failure = m_server->GetLastException();
    QVXMessageBox(failure.description.empty() ? std::string("The calculation server failed.")
                                              : failure.description,
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

void QVXGraphControl::OnVisitChange()
{
    // A failed load causes no redraw and leaves m_dataLoaded as it was.
    if (m_server == nullptr || !LoadVisitData(*m_server))
        return;
    Draw();
    m_dataLoaded = true;
}

// The default takes no names, which NotifyClient passes back to the server as false.
bool QVXGraphControl::InvokeByName(const std::string&)
{
    return false;
}

// --- Drawing ---

bool QVXGraphControl::Draw()
{
    // Real data replaces the sample picture, so its mode and its footer texts go before the
    // repaint.
    Model().sampleMode = false;
    Model().footer.SetAllLines(QString());
    Refresh();
    return true;
}

// A host keeps the image and may hand back one its own hand or another
// program wrote: each value goes through its setter, so a value the setter
// would not take becomes what the setter makes of it. A value the control
// already held has passed its setter before; replaying that setter would
// only replay its side effects (a draw that leaves the sample picture, a
// rebuilt plot over the sample's footer). Loading fires no change signal,
// as before the setters took part.
void QVXGraphControl::ApplySetterRules(const std::vector<QVariant>& before)
{
    const QSignalBlocker quiet(this);
    bool modified = m_modified;
    // While this is set, Refresh does nothing and SetDrawMode ignores an unchanged mode. The
    // setters can then run one by one without drawing half-loaded states; ExchangeProperties
    // refreshes once at the end.
    m_applyingSetterRules = true;
    const QMetaObject* meta = metaObject();
    size_t kept = 0;
    for (const QVXPropertyInfo& info : PropertyTable().Properties())
    {
        if (!info.persisted || !info.read)
            continue;
        const QVariant loaded = info.read(Model());
        // The index `kept` steps through `before` in the same table order and with the same
        // persisted and readable test that ExchangeProperties used to fill it. Changing the test
        // in one place only would compare values of different properties.
        const bool held = kept < before.size() && before[kept] == loaded;
        ++kept;
        if (held)
            continue;
        // A property with no writable Qt property of the same name keeps its loaded value.
        int index = meta->indexOfProperty(info.name.toLatin1().constData());
        if (index >= 0 && meta->property(index).isWritable())
            meta->property(index).write(this, loaded);
    }
    m_applyingSetterRules = false;
    // Setters raise the flag as they run; loading a stored image is not an edit, so the earlier
    // state returns.
    m_modified = modified;
}

void QVXGraphControl::Refresh()
{
    if (m_applyingSetterRules)
        return;
    if (UsesLivePicture())
        RepaintLivePicture();
    else
        update();
}

void QVXGraphControl::PropertyChanged(bool repaint)
{
    SetModifiedFlag();
    if (repaint)
        Refresh();
}

void QVXGraphControl::RebuildForProperty()
{
    // Draw would leave sample mode, so a control showing the sample rebuilds that instead.
    if (!Model().sampleMode)
    {
        Draw();
        return;
    }
    RebuildSample();
    Refresh();
}

void QVXGraphControl::SetLiveAxisMax(int16_t& property, int16_t value, double& liveAxisMax,
                                     double automaticMax)
{
    int16_t previous = property;
    property = value;
    // Going from a fixed length to automatic during a live test restarts the grown axis. With 12
    // before, 0 now and an automatic length of 8, the live end becomes 8; any other change leaves
    // it alone.
    if (GetDrawMode() == QVX_DRAW_REALTIME && previous != 0 && value == 0)
        liveAxisMax = automaticMax;
    PropertyChanged();
}

// --- Properties ---

const QVXPropertyInfo* QVXGraphControl::FindProperty(QStringView name) const
{
    return PropertyTable().Find(name);
}

// Unlike InitializeProperties, this counts as a change and repaints.
void QVXGraphControl::ResetState()
{
    PropertyTable().Reset(Model());
    QWidget::setEnabled(Model().enabled);
    OnPropertiesLoaded();
    SetModifiedFlag();
    Refresh();
}

bool QVXGraphControl::ExchangeProperties(QByteArray& image, bool store)
{
    if (store)
    {
        // Saving leaves the modified flag as it is.
        m_lastExchange = QVXPropertyImage::Save(PropertyTable(), Model(), image);
        return m_lastExchange == QVXPropertyImage::Result::Done;
    }
    // The old values must be read before Load overwrites the model; ApplySetterRules needs them to
    // tell which properties changed.
    std::vector<QVariant> before;
    for (const QVXPropertyInfo& info : PropertyTable().Properties())
        if (info.persisted && info.read)
            before.push_back(info.read(Model()));
    m_lastExchange = QVXPropertyImage::Load(PropertyTable(), Model(), image);
    if (m_lastExchange != QVXPropertyImage::Result::Done)
    {
        // An image that fails to load leaves the control at its defaults and not with a mixture of
        // old and new values.
        ResetState();
        return false;
    }
    ApplySetterRules(before);
    // Follows the setters, so the widget takes the value they settled on.
    QWidget::setEnabled(Model().enabled);
    OnPropertiesLoaded();
    Refresh();
    return true;
}

void QVXGraphControl::SetDrawMode(short drawMode)
{
    if (!AcceptsDrawMode(drawMode))
        return;
    short previous = Model().drawMode;
    // A loaded image's own mode is no change: its chart keeps its type.
    if (m_applyingSetterRules && drawMode == previous)
        return;
    Model().drawMode = drawMode;
    // The new mode is already in the model, because OnDrawModeChanged reads it from there and gets
    // only the old one as its argument.
    OnDrawModeChanged(previous);
    SetModifiedFlag();
}

void QVXGraphControl::OnDrawModeChanged(short)
{
    // Live drawing uses the window's real size and a smaller font, while other modes return to the
    // larger font. The real-time picture is shown or hidden to match.
    bool live = GetDrawMode() == QVX_DRAW_REALTIME;
    if (live)
        FollowClientSize();
    Model().chart.SetPropString(QVX_CHART_Font, live ? "Ariel,8" : "Ariel,12");
    ShowRealTimePicture(live);
}

void QVXGraphControl::SetShowTitle(bool show)
{
    Model().showTitle = show;
    SetModifiedFlag();
    Refresh();
}

void QVXGraphControl::SetShowSubtitle(bool show)
{
    Model().showSubtitle = show;
    SetModifiedFlag();
    Refresh();
}

void QVXGraphControl::SetSampleSubgraphCount(short count)
{
    const QVXPropertyInfo* info = FindProperty(u"SampleSubgraphCount");
    // A count outside the table's limits becomes the default and is not clamped: with limits 1 to
    // 6 and a default of 4, a count of 9 gives 4. Without both limits, any count passes.
    if (info != nullptr && info->minimum.isValid() && info->maximum.isValid() &&
        (count < info->minimum.toInt() || count > info->maximum.toInt()))
        count = static_cast<short>(info->defaultValue.toInt());
    Model().sampleSubgraphCount = count;
    SetModifiedFlag();
    // The count affects only the sample picture, so real data is not redrawn.
    if (Model().sampleMode)
        Refresh();
}

void QVXGraphControl::SetEnabled(bool enabled)
{
    Model().enabled = enabled;
    QWidget::setEnabled(enabled);
    SetModifiedFlag();
    Refresh();
}

void QVXGraphControl::SetFilter(bool QVXEffortFilters::*filter, bool on)
{
    // The member pointer lets one method serve every filter flag. Data already loaded is fetched
    // again through OnVisitChange, so that the picture follows the new filter.
    Model().filters.*filter = on;
    SetModifiedFlag();
    if (m_dataLoaded)
        OnVisitChange();
}

// --- Shared commands ---

QVXGraphImage QVXGraphControl::MakeImage(const QSize& sizeDots) const
{
    // A size with either side zero or negative counts as empty and falls back to 640 x 480.
    QSize size = sizeDots.isEmpty() ? QSize(defaultImageWidth, defaultImageHeight) : sizeDots;
    // Drawing needs a non-const control; Render puts the screen's sub-graph cells back afterwards.
    auto& self = const_cast<QVXGraphControl&>(*this);
    QVXRenderTarget target = ScreenTarget();
    QVXGraphImage image;
    // A control in real-time mode paints its own window only: its picture is empty.
    bool live = GetDrawMode() == QVX_DRAW_REALTIME;

    QBuffer svgBuffer(&image.svg);
    svgBuffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svgBuffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(int(target.dotsPerInch));
    {
        // The inner scope ends the painter, which completes the SVG in the buffer before the image
        // is returned. A live control still opens one, so its SVG is a valid empty document.
        QPainter painter(&generator);
        if (!live)
            self.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)), target);
    }

    // Painted premultiplied: the raster engine blends a non-premultiplied
    // image through its slow generic path. The picture is opaque, so the
    // conversion afterwards changes no pixel.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    // Converts dots per inch to dots per metre, rounded to the nearest: 96 / 0.0254 is about
    // 3779.5 and becomes 3780.
    int dotsPerMetre = int(target.dotsPerInch / 0.0254 + 0.5);
    picture.setDotsPerMeterX(dotsPerMetre);
    picture.setDotsPerMeterY(dotsPerMetre);
    {
        QPainter painter(&picture);
        if (!live)
            self.Render(painter, QRectF(QPointF(0, 0), QSizeF(size)), target);
    }
    image.png = picture.convertToFormat(QImage::Format_ARGB32);
    return image;
}

void QVXGraphControl::DrawToClipboard()
{
    QVXLumaplotPFApp::Instance().CopyControlImageToClipboard(*this);
}

QString QVXGraphControl::GraphTypeText(short code)
{
    return code >= 0 && code < QVX_GRAPH_TYPE_COUNT ? QString::fromLatin1(graphTypeTexts[code]) : QString();
}

QList<QVXMenuItem> QVXGraphControl::OwnMenu() const
{
    QList<QVXMenuItem> menu = {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
                               {QVX_CMD_SEPARATOR, QString()},
                               {QVX_CMD_COPY_IMAGE, tr("Copy Image")}};
    if (!IsSingleGraph())
        menu.append(QVXMenuItem{QVX_CMD_COPY_POINTS_FIRST, tr("Copy Points")});
    return menu;
}

bool QVXGraphControl::SelectContextSubgraph(int)
{
    return false;
}

QString QVXGraphControl::PointsText(int) const
{
    return QString();
}

QMenu* QVXGraphControl::BuildContextMenu(const QPoint& clientPoint)
{
    // Remembered for commands that run later and need to know where the menu was opened.
    m_contextPoint = clientPoint;
    auto* menu = new QMenu(this);
    auto addCommand = [this, menu](int command, const QString& text)
    {
        QAction* action = menu->addAction(text);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        return action;
    };

    // A control that may change its type offers the list of graph types in place of its own menu
    // and its point commands.
    if (m_allowGraphTypeChanges)
    {
        addCommand(QVX_CMD_PROPERTIES, tr("&Properties ..."));
        menu->addSeparator();
        addCommand(QVX_CMD_COPY_IMAGE, tr("Copy"));
        menu->addSeparator();
        auto* group = new QActionGroup(menu);
        for (short code = 0; code < QVX_GRAPH_TYPE_COUNT; ++code)
        {
            // RunCommand subtracts the same base to get the type code back, so code 3 arrives at
            // SelectGraph as 3.
            QAction* action = addCommand(QVX_CMD_GRAPH_TYPE_FIRST + code, GraphTypeText(code));
            action->setCheckable(true);
            action->setChecked(code == OwnGraphType());
            group->addAction(action);
        }
        return menu;
    }

    // The sub-graph under the pointer is selected before the items are added, because the answer
    // decides whether the point commands appear.
    bool hasPoints = SelectContextSubgraph(Model().HitSubgraph(clientPoint));
    for (const QVXMenuItem& item : OwnMenu())
    {
        if (item.command == QVX_CMD_SEPARATOR)
        {
            menu->addSeparator();
            continue;
        }
        bool copiesPoints =
            item.command >= QVX_CMD_COPY_POINTS_FIRST && item.command <= QVX_CMD_COPY_POINTS_LAST;
        if (copiesPoints && !hasPoints)
            continue;
        addCommand(item.command, item.text);
    }
    return menu;
}

void QVXGraphControl::RunCommand(int command)
{
    // A derived control sees the command first and can replace any of the shared ones below.
    if (RunOwnCommand(command))
        return;
    if (command == QVX_CMD_PROPERTIES)
        OnProperties();
    else if (command == QVX_CMD_COPY_IMAGE)
        DrawToClipboard();
    else if (command >= QVX_CMD_GRAPH_TYPE_FIRST && command <= QVX_CMD_GRAPH_TYPE_LAST)
        emit SelectGraph(static_cast<short>(command - QVX_CMD_GRAPH_TYPE_FIRST));
    else if (command >= QVX_CMD_COPY_POINTS_FIRST && command <= QVX_CMD_COPY_POINTS_LAST)
    {
        QString text = PointsText(command);
        // An empty text leaves the clipboard's present content in place.
        if (!text.isEmpty())
            QVXLumaplotPFApp::Instance().CopyTextToClipboard(text);
    }
}

void QVXGraphControl::SetPropertyFrame(PropertyFrame frame)
{
    InstalledPropertyFrame() = std::move(frame);
}

void QVXGraphControl::OnProperties()
{
    if (InstalledPropertyFrame())
        InstalledPropertyFrame()(*this);
    // Runs even with no frame installed, so the picture shows whatever the dialog changed.
    Refresh();
}

// --- Mouse ---

int QVXGraphControl::DoubleClickSubgraph(const QPoint& point) const
{
    // The value -1 keeps mouseDoubleClickEvent from sending its signal. A single graph answers 0
    // wherever it is clicked.
    if (GetDrawMode() == QVX_DRAW_REALTIME)
        return -1;
    return IsSingleGraph() ? 0 : Model().HitSubgraph(point);
}

void QVXGraphControl::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is also a child of the control, but the smart pointer deletes it as soon as it
    // closes, so menus do not pile up until the control goes.
    std::unique_ptr<QMenu> menu(BuildContextMenu(event->pos()));
    menu->exec(event->globalPos());
}

void QVXGraphControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    int subgraph = DoubleClickSubgraph(event->position().toPoint());
    if (subgraph >= 0)
        emit DblClickGraph(static_cast<short>(subgraph));
}

void QVXGraphControl::mousePressEvent(QMouseEvent* event)
{
    m_leftButtonDown = event->button() == Qt::LeftButton;
    QPoint point = event->position().toPoint();
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), point.x(), point.y());
}

void QVXGraphControl::mouseMoveEvent(QMouseEvent* event)
{
    QPoint point = event->position().toPoint();
    // A move reports all the buttons held, 0 when there are none, whereas press and release report
    // the one that changed.
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), point.x(), point.y());
}

void QVXGraphControl::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint point = event->position().toPoint();
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), point.x(), point.y());
    // A click needs the left button pressed here and released inside the window; dragging out
    // cancels it. MouseUp is sent first.
    if (m_leftButtonDown && event->button() == Qt::LeftButton && rect().contains(point))
        emit Click();
    m_leftButtonDown = false;
}

void QVXGraphControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (GetDrawMode() == QVX_DRAW_REALTIME)
    {
        // The chart must have the new size before the picture is drawn again from it.
        FollowClientSize();
        // The cached picture is of the old size: every segment is drawn again.
        if (m_liveCanvas && UsesLivePicture())
            RepaintLivePicture();
        update();
    }
}

void QVXGraphControl::RepaintLivePicture()
{
    // A window without area has nothing to draw, and the old picture stays until it gets a size.
    if (width() <= 0 || height() <= 0)
        return;
    LiveCanvas().Repaint(size());
    update();
}

// --- Sound and live drawing ---

void QVXGraphControl::FollowClientSize()
{
    // The live chart paints the control's own window at its own size.
    if (width() > 0 && height() > 0)
        Model().chart.SetValues({{QVX_CHART_Width, width()}, {QVX_CHART_Height, height()}});
}

void QVXGraphControl::SetSound(std::shared_ptr<QVXSound> sound)
{
    // A null sound is replaced by a silent one, so m_sound never has to be checked before use.
    m_sound = sound ? std::move(sound) : QVXMakeSilentSound();
}

QVXChartLiveCanvas& QVXGraphControl::LiveCanvas()
{
    // Created on first use, so a control that never draws live has no canvas. The getters below
    // test m_liveCanvas themselves to avoid creating one.
    if (!m_liveCanvas)
    {
        m_liveCanvas = std::make_unique<QVXChartLiveCanvas>(Model().chart);
        m_liveCanvas->SetPaintRoutine(
            [this](QPainter& painter, const QRectF& bounds)
            {
                // Drawing comes first, since the layout returned afterwards is the one this
                // drawing left in the model.
                PaintWhole(painter, bounds);
                return Model().chartLayout;
            });
        m_liveCanvas->SetFixedWindow(m_liveWindowFixed);
    }
    return *m_liveCanvas;
}

void QVXGraphControl::SetLiveWindowFixed(bool fixed)
{
    // Kept in the control as well, because the canvas may not exist yet; LiveCanvas passes it on
    // when it creates one.
    m_liveWindowFixed = fixed;
    if (m_liveCanvas)
        m_liveCanvas->SetFixedWindow(fixed);
}

const QImage& QVXGraphControl::LivePicture() const
{
    // The method returns a reference, so the empty picture must outlive the call.
    static const QImage none;
    return m_liveCanvas ? m_liveCanvas->Image() : none;
}

int QVXGraphControl::LiveFullRepaints() const
{
    return m_liveCanvas ? m_liveCanvas->FullRepaints() : 0;
}

int QVXGraphControl::LiveSegments() const
{
    return m_liveCanvas ? m_liveCanvas->Segments() : 0;
}

void QVXGraphControl::ShowRealTimePicture(bool show)
{
    QVXChart& chart = Model().chart;
    // A negative index means the text area has not been created. It is set up once, and later
    // calls only switch it on or off, so the chart does not collect a new area at each mode
    // change.
    if (m_realTimePictureArea < 0)
    {
        m_realTimePictureArea = chart.CreateTextArea();
        chart.SetTextAreaValue(m_realTimePictureArea, QVX_TEXT_PictureFile,
                               QVXLumaplotPFApp::Instance().GetRealTimeBitmapFile());
        chart.SetTextAreaValue(m_realTimePictureArea, QVX_TEXT_PictureShown, 1);
        // Where no axis label lies: the live graphs have no header to hold it.
        chart.SetTextAreaValue(m_realTimePictureArea, QVX_TEXT_AttachMethod,
                               int(QVXChartTextArea::AttachLowerLeftCorner));
    }
    chart.SetTextAreaValue(m_realTimePictureArea, QVX_TEXT_Shown, show ? 1 : 0);
    m_realTimePictureShown = show;
}
