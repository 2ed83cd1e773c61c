/*
 * Connects the exercise graph to the calculation server and runs its painting, context menu,
 * picture file and zoom. Server notifications load m_model through a short-lived QVXGXDataLoader
 * and end in a repaint request. paintEvent then runs UpdatePlot and has the renderer draw a new
 * picture, or shows the present picture again when breaths were merely added to it. The server is
 * known twice, in the base class and in m_model, so the attach, detach, notification and drawing
 * paths compare the two through FollowServerLink before they use it.
 */
#include "QVXGXCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGXDataLoader.h"
#include "QVXGXDrawingPass.h"
#include "QVXGXServerRegistry.h"
#include "QVXGraphFactory.h"
#include "QVXPatientFiles.h"
#include "QVXPropertyImage.h"
#include "QVXVisit.h"

#include <QFile>
#include <QPainter>

namespace
{
QVXGraphControlRegistrar gxRegistrar(QVXGraphControlClassOf<QVXGXCtrl>("QVXGXCtrl", "LumaplotGX",
                                                                       "LUMAPLOTGX.QVXGXCtrl.1"));

QVXGXCtrl::ZoomDialog& InstalledZoomDialog()
{
    // A function-local static is built on first use, so a dialog can be installed even from
    // another file's static initialiser. It holds an empty function until SetZoomDialog is called,
    // and all controls share it.
    static QVXGXCtrl::ZoomDialog dialog;
    return dialog;
}
} // namespace

QVXGXCtrl::QVXGXCtrl(QWidget* parent) : QVXGraphControl(parent), m_renderer(m_model)
{
    // InitializeProperties runs before the two assignments, so zoom on and mode 6 stand whatever
    // it sets.
    InitializeProperties();
    m_model.enableZoom = true;
    m_model.mode = 6;
}

QVXGXCtrl::~QVXGXCtrl()
{
    DetachCalcObject();
}

void QVXGXCtrl::SetZoomDialog(ZoomDialog dialog)
{
    InstalledZoomDialog() = std::move(dialog);
}

namespace
{
QVXGXCtrl::CurveFitsDialog& InstalledCurveFitsDialog()
{
    static QVXGXCtrl::CurveFitsDialog dialog;
    return dialog;
}
} // namespace

void QVXGXCtrl::SetCurveFitsDialog(CurveFitsDialog dialog)
{
    InstalledCurveFitsDialog() = std::move(dialog);
}

bool QVXGXCtrl::RunOwnCommand(int command)
{
    if (command == PlaceATCommand || command == PlaceRCCommand)
    {
        // Only x counts here. PlaceThreshold may refuse it, and the command is still reported as
        // handled.
        PlaceThreshold(command == PlaceATCommand ? GX_MARK_AT : GX_MARK_RC,
                       PlotPoint(ContextMenuPoint()).x());
        return true;
    }
    if (command != CurveFitsCommand)
        return false;
    if (const CurveFitsDialog& dialog = InstalledCurveFitsDialog())
        dialog(*this);
    return true;
}

// --- Calculation server ---

void QVXGXCtrl::FollowServerLink()
{
    // The server detaches its clients by name through the base; forget it here too.
    if (CalcObject() != nullptr || m_model.server == nullptr)
        return;
    // calcSlot is forgotten without RemoveGXCalc, since the link it belonged to is already gone; a
    // later DetachCalcObject then finds no server and returns.
    m_model.server = nullptr;
    m_model.haveVisit = false;
    m_model.calcSlot = -1;
}

void QVXGXCtrl::AttachCalcObject(IQVXExCalc* server)
{
    FollowServerLink();
    if (server == nullptr || m_model.server != nullptr)
        return;
    // Set before the base call because OnVisitChange returns at once while m_model.server is null.
    // Nothing that calls FollowServerLink may run in between: with CalcObject() still null it
    // would clear the pointer again.
    m_model.server = server;
    QVXGXDataLoader loader(m_model);
    loader.LoadVariables();
    // The base puts the control on the notify list and loads a current visit.
    QVXGraphControl::AttachCalcObject(server);
}

void QVXGXCtrl::DetachCalcObject()
{
    FollowServerLink();
    if (m_model.server == nullptr)
        return;
    // The slot goes back while the server pointer is still held; a negative value means that there
    // is no slot to return.
    if (m_model.calcSlot >= 0)
        m_model.server->RemoveGXCalc(m_model.calcSlot);
    m_model.calcSlot = -1;
    QVXGraphControl::DetachCalcObject();
    m_model.server = nullptr;
    m_model.haveVisit = false;
}

void QVXGXCtrl::OnVisitChange()
{
    FollowServerLink();
    if (m_model.server == nullptr)
        return;
    QVXGXDataLoader loader(m_model);
    loader.EnsureSlot();
    loader.LoadVisit();
    SetDataLoaded(m_model.haveVisit);
    Refresh();
}

void QVXGXCtrl::AddNewBreath()
{
    FollowServerLink();
    if (m_model.server == nullptr || !m_model.haveVisit)
        return;
    QVXGXDataLoader loader(m_model);
    bool appended = false;
    bool wholeRedraw = loader.AddNewBreath(appended);
    // A plain append draws just the new breath into the present picture. If another breath before
    // the next paint asks for a whole redraw, both flags are set and m_forceRedraw wins in
    // paintEvent.
    if (appended && !wholeRedraw)
    {
        m_renderer.AppendNewestBreath();
        m_appendedOnly = true;
    }
    else
        m_forceRedraw = true;
    update();
}

void QVXGXCtrl::OnATChanged()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_AT);
    OnVisitChange();
}

void QVXGXCtrl::OnRCChanged()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_RC);
    OnVisitChange();
}

void QVXGXCtrl::RTMarkExerciseStart()
{
    FollowServerLink();
    // Unlike an AT or RC change, this reloads one marker and raises its flag without loading the
    // visit again.
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_EXERCISE_START);
    m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_EXERCISE_START);
    Refresh();
}

void QVXGXCtrl::RTMarkRecoveryStart()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_RECOVERY_START);
    m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_RECOVERY_START);
    Refresh();
}

bool QVXGXCtrl::InvokeByName(const std::string& name)
{
    if (name == "AddNewBreath")
        AddNewBreath();
    else if (name == "RTMarkExerciseStart")
        RTMarkExerciseStart();
    else if (name == "RTMarkRecoveryStart")
        RTMarkRecoveryStart();
    else
        return false;
    return true;
}

QList<QVXMenuItem> QVXGXCtrl::OwnMenu() const
{
    QList<QVXMenuItem> menu = {{QVX_CMD_PROPERTIES, QStringLiteral("&Properties ...")},
                               {QVX_CMD_SEPARATOR, QString()},
                               {CurveFitsCommand, QStringLiteral("&Curve Fits ...")},
                               {QVX_CMD_SEPARATOR, QString()}};
    // A threshold the program did not find has no marker to drag: the
    // marker modes place either one where the menu was asked for.
    if ((m_model.mode == 1 || m_model.mode == 2) && m_model.haveVisit && m_model.AnyYVariable())
        menu.append({{PlaceATCommand, QStringLiteral("Place &AT Here")},
                     {PlaceRCCommand, QStringLiteral("Place &RC Here")},
                     {QVX_CMD_SEPARATOR, QString()}});
    // With or without the threshold entries the list ends in a separator here, so Copy stands
    // apart either way.
    menu.append(QVXMenuItem{QVX_CMD_COPY_IMAGE, QStringLiteral("Copy")});
    return menu;
}

// --- Drawing ---

bool QVXGXCtrl::UpdatePlot()
{
    FollowServerLink();
    if (m_model.server == nullptr)
    {
        if (IQVXExCalc* running = QVXGXServerRegistry::Lookup())
            AttachCalcObject(running);
    }
    if (m_model.server == nullptr)
    {
        m_renderer.SetMessage(QStringLiteral("No calculation object attached."));
        return false;
    }
    if (!m_model.haveVisit)
    {
        m_renderer.SetMessage(QStringLiteral("No patient open or visit selected in Kelvra."));
        return false;
    }
    m_renderer.SetMessage(QString());
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).Run();
    return true;
}

void QVXGXCtrl::paintEvent(QPaintEvent*)
{
    // Modes outside 0..8 keep the control blank.
    if (m_model.mode < 0 || m_model.mode > 8)
        return;
    // Read before the two flags are cleared. After an append, a raised update flag or a resize of
    // the control still forces the full pass.
    const bool appendedOnly =
        m_appendedOnly && !m_forceRedraw && !m_model.flags.any() && m_renderer.Picture().size() == size();
    // Cleared before UpdatePlot, so a redraw asked for while it runs is kept for the next paint.
    m_appendedOnly = false;
    m_forceRedraw = false;
    if (!appendedOnly)
    {
        UpdatePlot();
        // Drawn even when UpdatePlot returned false, so that its message appears.
        m_renderer.DrawPicture(size(), logicalDpiX());
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_renderer.Picture());
}

void QVXGXCtrl::DrawToDC(QPainter& painter, const QRectF& bounds)
{
    m_renderer.Draw(painter, bounds, ScreenTarget());
}

bool QVXGXCtrl::DrawToFile(const QString& fileName)
{
    // A patient's graph: readable by its owner alone, whatever the umask.
    std::string reason;
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return false;
    if (!QVXEmptyPatientFile(fileName.toStdString(), reason))
        return false;
    QVXGraphImage image = MakeImage(size().isEmpty() ? QSize(640, 480) : size());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write returns -1 and a short one a smaller count, so both give false.
    return file.write(image.svg) == image.svg.size();
}

// --- Zoom ---

QByteArray QVXGXCtrl::SaveZoomStream()
{
    QByteArray image;
    ExchangeProperties(image, true);
    // LoadZoomStream checks for this zero padding. std::copy needs an image no longer than the
    // stream.
    QByteArray stream(ZoomStreamSize, '\0');
    std::copy(image.cbegin(), image.cend(), stream.begin());
    return stream;
}

bool QVXGXCtrl::LoadZoomStream(const QByteArray& stream)
{
    if (stream.size() != ZoomStreamSize)
        return false;
    // The property image leads; the rest of the stream stays empty.
    for (qsizetype i = QVXPropertyImage::Size; i < stream.size(); ++i)
        if (stream[i] != '\0')
            return false;
    QByteArray image = stream.left(QVXPropertyImage::Size);
    // A refused image leaves every property as it was.
    if (QVXPropertyImage::Load(Table(), m_model, image) != QVXPropertyImage::Result::Done)
        return false;
    OnPropertiesLoaded();
    return true;
}

void QVXGXCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_model.enableZoom)
    {
        emit DblClick();
        QVXGraphControl::mouseDoubleClickEvent(event);
        return;
    }
    const ZoomDialog& dialog = InstalledZoomDialog();
    if (!dialog)
        return;
    QByteArray stream = SaveZoomStream();
    // Kept so that loading the stream cannot leave the control moved or resized.
    QRect place = geometry();
    if (dialog(stream, m_model.server, this) && LoadZoomStream(stream))
    {
        setGeometry(place);
        Refresh();
    }
}
