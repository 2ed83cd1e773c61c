/*
 * Fills the trend's model from a calculation server's current visit and keeps its persistent
 * settings. Attaching a server reads the variable definitions; each visit load then looks up the
 * chosen variables among them, filters the efforts of the matching test and adds one point per
 * effort and variable. Stage markers come last, because they are placed at the times of points
 * already held. Draw() turns the held points into data sets and repaints.
 */
#include "QVXBRPTrendCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGeometryManager.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"
#include "QVXPpgVariables.h"
#include "QVXServerVariables.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

namespace
{
// Runs during static initialisation and registers the control under its names and graph type, with
// a function that creates one without a parent.
QVXGraphControlRegistrar brpRegistrar({QStringLiteral("QVXBRPTrendCtrl"), QStringLiteral("LumaplotBRPTrend"),
                                       QStringLiteral("LUMAPLOTPF.LumaplotBRPTrendCtrl.1"),
                                       QVXBRPTrendCtrl::GraphTypeBRPTrend,
                                       [] { return std::make_unique<QVXBRPTrendCtrl>(); }});

// Every variable definition the server holds.
constexpr int16_t AllVariableTypes = 255;
constexpr float DefaultAspectRatio = 2.0f;
// Visit-log entry types: a protocol stage began; an effort was recorded.
constexpr int32_t StageLogEntry = 1;
constexpr int32_t EffortLogEntry = 3;

// Shows the server's own description of its last failure, or a general text when that is empty.
void ShowServerFailure(const IQVXExCalc& server)
{
    const QVXExCalcException& failure = server.GetLastException();
    QVXMessageBox(failure.description.empty() ? std::string("The calculation server failed.")
                                              : failure.description,
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

// The visit's own efforts of a pulmonary test; null for a test the trend does not read.
QVXPFEffortsCollection* EffortsOf(QVXVisit& visit, int32_t testType)
{
    // The pointer leads into the visit, which keeps ownership; a filter set through it acts on the
    // visit's own collection.
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        return &visit.GetFVCEfforts();
    case PF_TEST_TYPE_MVV:
        return &visit.GetMVVEfforts();
    case PF_TEST_TYPE_SVC:
        return &visit.GetSVCEfforts();
    case PF_TEST_TYPE_DLCO:
        return &visit.GetDLCOEfforts();
    case PF_TEST_TYPE_FRC:
        return &visit.GetFRCEfforts();
    case PF_TEST_TYPE_MIPMEP:
        return &visit.GetMIPMEPEfforts();
    case PF_TEST_TYPE_Static:
        return &visit.GetStaticEfforts();
    case PF_TEST_TYPE_Dynamic:
        return &visit.GetDynamicEfforts();
    case PF_TEST_TYPE_SBN2:
        return &visit.GetSBN2Efforts();
    case PF_TEST_TYPE_Pleth:
        return &visit.GetPlethEfforts();
    default:
        return nullptr;
    }
}
} // namespace

const QVXPropertyTable& QVXBRPTrendCtrl::Table()
{
    // Built on the first call and shared by all controls of this class. The entries hold member
    // pointers, not values, so one table serves every model.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using M = QVXBRPTrendModel;
        using P = QVXBRPTrendModel::Properties;
        QVXPropertyTable t(QStringLiteral("BRPTrend"), Version);
        t.AddOwn<M>("XAxisType", T::Short, &P::XAxisType);
        t.AddOwn<M>("YAxisType", T::Short, &P::YAxisType);
        t.AddOwn<M>("XTimeGrid", T::Bool, &P::XTimeGrid);
        t.AddOwn<M>("XCDUGrid", T::Bool, &P::XCDUGrid);
        t.AddOwn<M>("XDosageGrid", T::Bool, &P::XDosageGrid);
        t.AddOwn<M>("XTimeLabelsEvery", T::Short, &P::XTimeLabelsEvery);
        t.AddOwn<M>("YAbsoluteGrid", T::Bool, &P::YAbsoluteGrid);
        t.AddOwn<M>("YPercentGrid", T::Bool, &P::YPercentGrid);
        t.AddOwn<M>("YPercentLabelsEvery", T::Short, &P::YPercentLabelsEvery);
        t.Add<M>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<M>("ShowPointSymbols", T::Bool, &P::ShowPointSymbols);
        t.AddOwn<M>("ShowStageMarkers", T::Bool, &P::ShowStageMarkers);
        QVXPropertyInfo& count =
            t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short, &QVXGraphModel::sampleSubgraphCount, 1);
        // The upper bound matches the four variables a graph can show.
        count.minimum = 1;
        count.maximum = 4;
        t.AddOwn<M>("TargetAspectRatio", T::Float, &P::TargetAspectRatio);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.AddOwn<M>("ConnectThePoints", T::Bool, &P::ConnectThePoints);
        t.AddOwn<M>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<M>("SuppressScale", T::Bool, &P::SuppressScale);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.AddOwn<M>("AllFilter", T::Bool, &P::AllFilter);
        t.AddOwn<M>("Variable1", T::Long, &P::Variable1);
        t.AddOwn<M>("Variable2", T::Long, &P::Variable2);
        t.AddOwn<M>("Variable3", T::Long, &P::Variable3);
        t.AddOwn<M>("Variable4", T::Long, &P::Variable4);
        t.AddOwn<M>("DosageIsLog", T::Bool, &P::DosageIsLog).sinceVersion =
            QVXPropertyTable::MakeVersion(1, 16);
        // FontSize came with version 1.13, so an image older than that gets 8 instead.
        QVXPropertyInfo& font = t.AddOwn<M>("FontSize", T::Short, &P::FontSize);
        font.sinceVersion = QVXPropertyTable::MakeVersion(1, 13);
        font.olderValue = QVariant::fromValue(int16_t(8));
        return t;
    }();
    return table;
}

QVXBRPTrendCtrl::QVXBRPTrendCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    // Belongs in this constructor's body: by now m_model exists and virtual calls such as
    // PropertyTable() reach this class, which they would not from the base constructor.
    InitializeProperties();
}

QVXBRPTrendCtrl::~QVXBRPTrendCtrl()
{
    // Detached here while m_model and this class's overrides still exist; in the base destructor
    // both would be gone.
    DetachCalcObject();
}

bool QVXBRPTrendCtrl::Draw()
{
    bool built = m_model.BuildData();
    // Repaints even when nothing was built, so a graph left without a variable does not keep
    // showing its old curves.
    Refresh();
    return built;
}

void QVXBRPTrendCtrl::SetMeasurementUnits(short units)
{
    // Points already held are not converted again; they keep the units that applied when they were
    // loaded.
    QVXVariable::SetDisplayUnits(units, 0, 0);
}

void QVXBRPTrendCtrl::SetTargetAspectRatio(float value)
{
    SetProperty(m_model.properties.TargetAspectRatio,
                QVXGeometryManager::ValidTargetRatio(value, DefaultAspectRatio));
}

void QVXBRPTrendCtrl::SetAllFilter(bool value)
{
    // The filter decides which efforts LoadVisit() reads, so a repaint alone would not show the
    // change; a loaded visit has to be read again.
    m_model.properties.AllFilter = value;
    SetModifiedFlag();
    if (IsDataLoaded())
        OnVisitChange();
}

void QVXBRPTrendCtrl::SetVariable4(int value)
{
    // Of the four variable setters only this one reloads. Setting variables 1 to 4 in that order
    // therefore reads the visit once, with all four in place.
    StoreVariable(m_model.properties.Variable4, value);
    if (IsDataLoaded())
        OnVisitChange();
}

void QVXBRPTrendCtrl::SetFontSize(short value)
{
    if (value < 0 || value > MaximumFontSize)
        return;
    m_model.properties.FontSize = value;
    // Must come before PropertyChanged(), so that the model already has the new size when the
    // change is announced.
    m_model.ApplyFontSize();
    PropertyChanged();
}

QVariant QVXBRPTrendCtrl::GetAllVariablesCollection() const
{
    // Hands out a pointer into this control's model, not a copy; it is valid only as long as the
    // control lives.
    return QVariant::fromValue<const QVXVariablesCollection*>(&m_model.AllVariables);
}

// Has to run before a visit is loaded: LoadVisit() finds a variable's test type through these
// definitions and skips an id that is not among them.
void QVXBRPTrendCtrl::OnCalcObjectAttached(IQVXExCalc& server)
{
    // A failure is shown; what was read before it is kept.
    if (FAILED(QVXReadServerVariables(server, AllVariableTypes, m_model.AllVariables)))
        ShowServerFailure(server);
}

bool QVXBRPTrendCtrl::LoadVisitData(IQVXExCalc& server)
{
    QVXVisit* visit = nullptr;
    m_model.Efforts.Clear();
    if (FAILED(server.GetCurrentVisit(&visit)) || visit == nullptr)
    {
        // Without a visit the graph shows no points.
        m_model.ClearStageMarkers();
        // A missing visit counts as a successful load of an empty graph, not as a failure.
        return true;
    }
    LoadVisit(*visit);
    return true;
}

void QVXBRPTrendCtrl::LoadVisit(QVXVisit& visit)
{
    // Cleared here as well as in LoadVisitData(), because a host may call this method directly.
    m_model.Efforts.Clear();
    const QVXEffortFilters& filters = m_model.filters;
    for (int slot = 0; slot < QVXBRPTrendModel::VariableSlots; ++slot)
    {
        const int32_t id = m_model.Variable(slot);
        // An id of 0 marks an unused slot.
        if (id == 0)
            continue;
        const int found = m_model.AllVariables.FindVariable(id);
        const QVXVariable* definition = found < 0 ? nullptr : m_model.AllVariables.GetItemAs(found);
        QVXPFEffortsCollection* efforts =
            definition == nullptr ? nullptr : EffortsOf(visit, definition->GetTestType());
        if (efforts == nullptr)
            continue;
        // Set again for each slot, since every test has its own collection and the filters may
        // have changed since the last load.
        efforts->SetEffortFilter(0, filters.PreFilter, filters.ChlgFilter, filters.PostFilter,
                                 filters.StageFilter, filters.AllSelectedFilter, m_model.properties.AllFilter,
                                 0, 0);
        // Carries only the id, which is enough to convert this slot's values to the current
        // display units.
        QVXVariable units;
        units.SetVariableId(id);
        for (int k = 0; k < efforts->GetFilteredEffortCount(); ++k)
        {
            const QVXPFEffort* effort = efforts->GetFilteredEffort(k);
            if (effort == nullptr)
                continue;
            // Starts at 0 for each effort, so no value carries over from the one before.
            // AddEffort() turns down a value of exactly 0, and such an effort gets no point.
            double value = 0.0;
            effort->GetVariable(id, value);
            m_model.AddEffort(effort->GetEffortTime(), effort->GetEffortTypeID(), effort->GetEffortCDUs(), id,
                              units.ToDisplayUnits(value), effort->GetProtocolStage().GetDosage());
        }
    }
    LoadStageMarkers(visit);
}

void QVXBRPTrendCtrl::LoadStageMarkers(QVXVisit& visit)
{
    m_model.ClearStageMarkers();
    // A stage entry that matches no label takes the last dose found, or 0 when none was found yet.
    double rememberedDosage = 0.0;
    QVXVisitLogEntriesCollection& log = visit.GetVisitLog();
    const QVXPFProtocolStagesCollection& stages = visit.GetProtocol().GetStages();
    for (int entry = 0; entry < log.GetCount(); ++entry)
    {
        const QVXVisitLogEntry& stageEntry = *log.GetItemAs(entry);
        if (stageEntry.GetType() != StageLogEntry)
            continue;
        // The last stage never matches: its entry takes the dose of the stage before.
        double dosage = rememberedDosage;
        for (int stage = 0; stage + 1 < stages.GetCount(); ++stage)
            if (stages.GetItemAs(stage)->GetLabel() == stageEntry.GetText())
            {
                dosage = rememberedDosage = stages.GetItemAs(stage)->GetDosage();
                break;
            }
        // Looks for the stage's first recorded effort and stops at the next stage entry, so a
        // stage without an effort gets no marker.
        for (int later = entry + 1; later < log.GetCount(); ++later)
        {
            const QVXVisitLogEntry& next = *log.GetItemAs(later);
            if (next.GetType() == StageLogEntry)
                break;
            if (next.GetType() != EffortLogEntry)
                continue;
            for (int point = 0; point < m_model.Efforts.GetCount(); ++point)
            {
                const QVXOleDateTime& time = m_model.Efforts.GetItemAs(point)->GetEffortTime();
                // The marker takes the time of the first held point not earlier than the log
                // entry. With an effort logged at 10:04 and points at 10:01 and 10:05, it stands
                // at 10:05.
                if (time >= next.GetTime())
                {
                    m_model.AddStageMarker(time, QString::fromStdString(stageEntry.GetText()),
                                           stageEntry.GetCDUs(), dosage);
                    break;
                }
            }
            // Only the first effort entry counts, even when no point was late enough for it.
            break;
        }
    }
}

void QVXBRPTrendCtrl::OnPropertiesLoaded()
{
    // The table fills the FontSize field directly and bypasses SetFontSize(), so the loaded size
    // is applied here.
    m_model.ApplyFontSize();
}

QList<QVXMenuItem> QVXBRPTrendCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")}, {QVX_CMD_COPY_IMAGE, tr("Copy Image")}};
}
