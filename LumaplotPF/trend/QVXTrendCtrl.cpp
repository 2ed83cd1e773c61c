/*
 * Connects the trend control to its calculation server and its model. Draw hands the attached
 * server to the series builder, which works on the same model that the renderer was given, and the
 * builder's result decides whether the picture is refreshed. Setters differ in how far they go:
 * some store and mark the control modified, some also run Draw, and the graph type and font only
 * reconfigure the chart. Loaded properties go straight into the model, so they are applied to the
 * chart in a separate step afterwards.
 */
#include "QVXTrendCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGeometryManager.h"
#include "QVXGraphFactory.h"
#include "QVXPpgVariables.h"
#include "QVXServerVariables.h"

namespace
{
QVXGraphControlRegistrar trendRegistrar({QStringLiteral("QVXTrendCtrl"), QStringLiteral("LumaplotTrend"),
                                         QStringLiteral("LUMAPLOTTREND.TrendCtrl.1"), -1,
                                         [] { return std::make_unique<QVXTrendCtrl>(); }});

// The variable definitions of the pulmonary and gas-exchange variables the trend lists.
constexpr int16_t TrendVariableType = 0;
} // namespace

const QVXPropertyTable& QVXTrendCtrl::Table()
{
    // Built once, on the first call, and shared by every control. The rows hold member pointers
    // rather than values, so one table serves all instances.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using M = QVXTrendModel;
        using P = QVXTrendModel::Properties;
        const uint32_t v1_4 = QVXPropertyTable::MakeVersion(1, 4);
        const uint32_t v1_5 = QVXPropertyTable::MakeVersion(1, 5);
        const uint32_t v1_12 = QVXPropertyTable::MakeVersion(1, 12);
        const uint32_t v1_13 = QVXPropertyTable::MakeVersion(1, 13);
        QVXPropertyTable t(QStringLiteral("Trend"), Version);
        t.AddOwn<M>("PlotAsPercentPredicted", T::Bool, &P::PlotAsPercentPredicted);
        t.AddOwn<M>("ProportionalDateSpacing", T::Bool, &P::ProportionalDateSpacing);
        t.AddOwn<M>("SuppressScale", T::Bool, &P::SuppressScale);
        // The reference is finished with before the next row is added, so it need not outlive a
        // change to the table.
        QVXPropertyInfo& count =
            t.Add<M>(QStringLiteral("SampleSubgraphCount"), T::Short, &QVXGraphModel::sampleSubgraphCount, 4);
        count.minimum = 1;
        count.maximum = 4;
        t.AddOwn<M>("Variable1", T::Long, &P::Variable1);
        t.AddOwn<M>("Variable2", T::Long, &P::Variable2);
        t.AddOwn<M>("Variable3", T::Long, &P::Variable3);
        t.AddOwn<M>("Variable4", T::Long, &P::Variable4);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter).defaultValue = true;
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter).defaultValue = true;
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter).defaultValue = true;
        t.AddOwn<M>("AverageType", T::Short, &P::AverageType).sinceVersion = v1_4;
        t.AddOwn<M>("AverageX", T::Short, &P::AverageX).sinceVersion = v1_4;
        t.AddOwn<M>("AverageY", T::Short, &P::AverageY).sinceVersion = v1_4;
        t.AddOwn<M>("FirstGXFilter", T::Short, &P::FirstGXFilter).sinceVersion = v1_5;
        t.AddOwn<M>("SecondGXFilter", T::Short, &P::SecondGXFilter).sinceVersion = v1_5;
        t.AddOwn<M>("ThirdGXFilter", T::Short, &P::ThirdGXFilter).sinceVersion = v1_5;
        t.AddOwn<M>("Limits", T::Short, &P::Limits).sinceVersion = v1_12;
        t.AddOwn<M>("GraphType", T::Short, &P::GraphType).sinceVersion = v1_12;
        t.AddOwn<M>("FontSize", T::Short, &P::FontSize).sinceVersion = v1_13;
        return t;
    }();
    return table;
}

QVXTrendCtrl::QVXTrendCtrl(QWidget* parent)
    : QVXGraphControl(parent), m_series(std::make_unique<QVXTrendSeries>(m_model))
{
    // By now m_model exists and virtual calls reach this class's overrides; neither is true while
    // the base constructor runs.
    InitializeProperties();
}

QVXTrendCtrl::~QVXTrendCtrl()
{
    // Detaching here happens while the model and the series builder are still alive; in the base
    // destructor they would already be gone.
    DetachCalcObject();
}

void QVXTrendCtrl::SetSeriesBuilder(std::unique_ptr<QVXTrendSeries> builder)
{
    // A null builder is ignored, so m_series is never null and Draw can use it unchecked. A new
    // builder must work on this control's model, because that is what Refresh shows.
    if (builder)
        m_series = std::move(builder);
}

bool QVXTrendCtrl::Draw()
{
    switch (m_series->Build(CalcObject()))
    {
    case QVXTrendSeries::Result::Built:
        // Refresh also follows the two failing results below, so the picture then shows what the
        // build left in the model.
        Refresh();
        return true;
    case QVXTrendSeries::Result::NothingToDraw:
    case QVXTrendSeries::Result::ServerFailed:
        Refresh();
        return false;
    default:
        // Nothing was read: the picture stays as it is.
        return false;
    }
}

void QVXTrendCtrl::SetVariable4(int value)
{
    m_model.properties.Variable4 = value;
    SetModifiedFlag();
    Draw();
}

QVariant QVXTrendCtrl::GetAllVariablesCollection() const
{
    return QVariant::fromValue<const QVXVariablesCollection*>(&m_model.AllVariables);
}

void QVXTrendCtrl::SetAveraging(int16_t& member, short value)
{
    member = value;
    SetModifiedFlag();
    // Without a server the value is only stored: no build and no signal.
    if (!GetCalcObjectAttached())
        return;
    Draw();
    emit AveragingChanged(m_model.properties.AverageType, m_model.properties.AverageX,
                          m_model.properties.AverageY);
}

void QVXTrendCtrl::SetThirdGXFilter(short value)
{
    m_model.properties.ThirdGXFilter = value;
    SetModifiedFlag();
    if (GetCalcObjectAttached())
        Draw();
}

void QVXTrendCtrl::SetLimits(short value)
{
    m_model.properties.Limits = value;
    SetModifiedFlag();
    Draw();
}

void QVXTrendCtrl::SetGraphType(short value)
{
    m_model.properties.GraphType = value;
    SetModifiedFlag();
    // The model keeps separate data for each graph type, so switching selects other data and needs
    // no new build from the server.
    m_model.ApplyGraphType();
    Refresh();
}

void QVXTrendCtrl::SetFontSize(short value)
{
    if (value < 0 || value > MaximumFontSize)
        return;
    m_model.properties.FontSize = value;
    // The type stays the same; this route is taken because ApplyGraphType is what writes the font
    // to the chart.
    SetGraphType(m_model.properties.GraphType);
}

void QVXTrendCtrl::SetTargetAspectRatio(float value)
{
    m_targetAspectRatio = QVXGeometryManager::ValidTargetRatio(value, 1.0f);
}

void QVXTrendCtrl::OnCalcObjectAttached(IQVXExCalc& server)
{
    // The trend reports nothing here; a failed call leaves what was read.
    QVXReadServerVariables(server, TrendVariableType, m_model.AllVariables);
}

void QVXTrendCtrl::OnPropertiesLoaded()
{
    // Loading bypasses SetGraphType and SetFontSize, so the chart still has the earlier data
    // choice and font until this call.
    m_model.ApplyGraphType();
}

QList<QVXMenuItem> QVXTrendCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {SelectVisitsCommand, tr("&Select Visits ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy")}};
}

bool QVXTrendCtrl::RunOwnCommand(int command)
{
    if (command != SelectVisitsCommand)
        return false;
    // Nothing is selected or redrawn here; a listener has to change the visits and call Draw.
    emit SelectVisits();
    return true;
}
