/*
 * Feeds an oxygen kinetics graph from the calculation server and lets the user drag its time
 * markers. A visit change loads averaged breaths into the model and computes the results; a
 * setting changed through SetReloading takes the same path. The mouse handlers turn a position
 * into minutes through the renderer, move the marker in the model and compute again on release.
 * The property table ties names to model members for the settings and the markers.
 */
#include "QVXO2KineticsCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGraphFactory.h"
#include "QVXLumaplotGXApp.h"

#include <QMouseEvent>

namespace
{
QVXGraphControlRegistrar kineticsRegistrar({QStringLiteral("QVXO2KineticsCtrl"),
                                            QStringLiteral("LumaplotO2Kinetics"),
                                            QStringLiteral("LUMAPLOTGX.LumaplotO2KineticsCtrl.1"), -1,
                                            [] { return std::make_unique<QVXO2KineticsCtrl>(); }});

// Script types of the exercise tests, the only ones with kinetics.
bool IsExerciseScript(int32_t scriptType)
{
    return scriptType == 0 || scriptType == 4 || scriptType == 10 || scriptType == 11;
}
// The averaging's last argument: breaths marked as excluded are left out.
constexpr int32_t omitExcludedData = 1;
} // namespace

const QVXPropertyTable& QVXO2KineticsCtrl::Table()
{
    // Built on the first call and shared by all controls of this class.
    static const QVXPropertyTable table = []
    {
        using M = QVXO2KineticsModel;
        using T = QVXPropertyType;
        QVXPropertyTable t(
            QStringLiteral("O2Kinetics"),
            QVXPropertyTable::MakeVersion(QVXLumaplotGXApp::VersionMajor, QVXLumaplotGXApp::VersionMinor));
        t.Add<M>(QStringLiteral("AverageType"), T::Short, &M::AverageType, short(0));
        t.Add<M>(QStringLiteral("AverageX"), T::Short, &M::AverageX, short(5));
        t.Add<M>(QStringLiteral("AverageY"), T::Short, &M::AverageY, short(180));
        t.Add<M>(QStringLiteral("RestAvgSeconds"), T::Short, &M::RestAvgSeconds, short(30));
        t.Add<M>(QStringLiteral("RecoveryAvgSeconds"), T::Short, &M::RecoveryAvgSeconds, short(30));
        QVXPropertyInfo& start =
            t.Add<M>(QStringLiteral("CalcStartPoint"), T::Short, &M::CalcStartPoint, short(1));
        start.sinceVersion = QVXPropertyTable::MakeVersion(1, 12);
        start.olderValue = QVariant::fromValue(short(1));
        const char* markerNames[] = {"AMarkerTime", "BMarkerTime", "CMarkerTime", "DMarkerTime"};
        for (int marker = O2K_MARKER_A; marker <= O2K_MARKER_D; ++marker)
        {
            QVXPropertyInfo info;
            info.name = QString::fromLatin1(markerNames[marker]);
            info.type = T::Double;
            info.defaultValue = 0.0;
            info.persisted = false;
            // A member pointer cannot name one element of an array, so the markers go through
            // lambdas that capture their index.
            info.read = [marker](const QVXGraphModel& model)
            { return QVariant(static_cast<const M&>(model).markers[size_t(marker)]); };
            info.store = [marker](QVXGraphModel& model, const QVariant& value)
            { static_cast<M&>(model).markers[size_t(marker)] = value.toDouble(); };
            t.Append(std::move(info));
        }
        return t;
    }();
    return table;
}

QVXO2KineticsCtrl::QVXO2KineticsCtrl(QWidget* parent) : QVXGXSlotControl(parent), m_renderer(m_model)
{
    m_model.sampleMode = false;
    InitializeProperties();
}

QVXO2KineticsCtrl::~QVXO2KineticsCtrl()
{
    // Detaches in the destructor's body, while the model and renderer still exist.
    DetachCalcObject();
}

void QVXO2KineticsCtrl::OnVisitChange()
{
    IQVXExCalc* server = SlotServer();
    // Without a server the model keeps what it last held, and nothing is redrawn.
    if (server == nullptr)
        return;
    if (Load(*server))
        m_model.Compute();
    SetDataLoaded(m_model.enoughData);
    Refresh();
}

// Returns true when the model has taken a new set of breaths. The slot is initialised and averaged
// with the model's current settings before its start points and breaths are read.
bool QVXO2KineticsCtrl::Load(IQVXExCalc& server)
{
    const int32_t slot = CalcSlot();
    int32_t scriptType = -1;
    if (FAILED(server.GetGXScriptType(&scriptType)) || !IsExerciseScript(scriptType))
    {
        m_model.exerciseTest = false;
        return false;
    }
    m_model.exerciseTest = true;
    server.InitializeGXCalc(slot);
    server.ComputeGXCalc(slot, m_model.AverageType, m_model.AverageX, m_model.AverageY, omitExcludedData);

    // The default of 1 counts from the start of work; other values count from the start of
    // exercise. The label set below follows the same choice.
    const bool fromWork = m_model.CalcStartPoint == 1;
    int32_t start = 0;
    int32_t recovery = 0;
    if (fromWork)
        server.GetGXWorkStartBreath(slot, &start);
    else
        server.GetGXExerciseStartBreath(slot, &start);
    server.GetGXRecoveryStartBreath(slot, &recovery);
    int32_t count = 0;
    server.GetGXBreathCount(slot, &count);
    // A negative count is taken as zero: -1 gives two empty vectors, and the loop below does not
    // run.
    std::vector<double> minutes(size_t(std::max(count, 0)));
    std::vector<double> vo2(minutes.size());
    for (int32_t breath = 0; breath < count; ++breath)
    {
        server.GetGXBxBData(slot, TimeMinutesVariable, breath, &minutes[size_t(breath)]);
        server.GetGXBxBData(slot, VO2Variable, breath, &vo2[size_t(breath)]);
    }
    // The vectors are moved into the model, so they must not be read after this call. If it
    // refuses them, the start label stays as it was.
    if (!m_model.SetBreaths(std::move(minutes), std::move(vo2), start, recovery))
        return false;
    m_model.startLabel = fromWork ? QStringLiteral("Work") : QStringLiteral("Exer");
    return true;
}

void QVXO2KineticsCtrl::SetReloading(short& member, short value)
{
    // The value must be stored before the reload, because Load reads the averaging settings and
    // the start point from the model.
    member = value;
    SetModifiedFlag();
    OnVisitChange();
}

void QVXO2KineticsCtrl::SetMarker(int marker, double value)
{
    // The marker must be one of A to D, as it indexes the array directly. Results are not computed
    // here.
    m_model.markers[size_t(marker)] = value;
    SetModifiedFlag();
}

QList<QVXMenuItem> QVXO2KineticsCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, QStringLiteral("&Properties ...")},
            {QVX_CMD_COPY_IMAGE, QStringLiteral("Copy")}};
}

// --- Marker dragging ---

void QVXO2KineticsCtrl::mousePressEvent(QMouseEvent* event)
{
    QVXGraphControl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_renderer.Message().isEmpty())
        return;
    // A press away from the markers gives O2K_MARKER_NONE, which the move and release handlers
    // read as no drag.
    m_dragged = m_model.MarkerNear(m_renderer.MinutesAt(event->position()));
}

void QVXO2KineticsCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QVXGraphControl::mouseMoveEvent(event);
    if (!m_renderer.Message().isEmpty())
        return;
    const double x = m_renderer.MinutesAt(event->position());
    const bool near = m_model.MarkerNear(x) != O2K_MARKER_NONE;
    // During a drag the sizing cursor stays even when the mouse has left the marker behind at its
    // limit.
    setCursor(near || m_dragged != O2K_MARKER_NONE ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (m_dragged == O2K_MARKER_NONE)
        return;
    // The line follows the mouse within its limits; the results wait for the drop.
    m_model.markers[size_t(m_dragged)] = m_model.DropPosition(m_dragged, x);
    update();
}

void QVXO2KineticsCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QVXGraphControl::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_dragged == O2K_MARKER_NONE)
        return;
    const int marker = m_dragged;
    // Cleared before the results are computed and announced, so code run by the signal finds no
    // drag in progress.
    m_dragged = O2K_MARKER_NONE;
    // The release position decides, held to the same limits as during the drag, so the result does
    // not depend on the last move event.
    m_model.markers[size_t(marker)] = m_model.DropPosition(marker, m_renderer.MinutesAt(event->position()));
    m_model.Compute();
    setCursor(Qt::ArrowCursor);
    update();
    // Comes last, so directly connected receivers find the new results in the model.
    emit DataChanged();
}
