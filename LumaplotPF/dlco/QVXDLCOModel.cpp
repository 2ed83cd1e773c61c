/*
 * Keeps the efforts of one graph as coloured copies in time order and turns them into chart data.
 * Raw bytes from a host, a ready effort and rows read from the server meet in AddEffort2, or in
 * AddPreAnalysisData2 for the trace drawn behind the others. Adding, removing or clearing efforts
 * leaves the chart data as it was until Draw rebuilds it slot by slot, slot i being the effort at
 * position i. The lifts that LiftOf hands out also date from the last Draw.
 */
#include "QVXDLCOModel.h"

#include "IQVXExCalc.h"
#include "QVXGraphEfforts.h"
#include "QVXPFTestType.h"

namespace
{
constexpr int VOLUME_STYLES = QVXDLCOChartData::VolumeSetCount;
constexpr int VOLTAGE_STYLES = QVXDLCOChartData::VoltageSetCount;

bool IsLoaded(const QVXSourceData& source)
{
    return source.GetDataState() == QVXSourceData::DATA_STATE_LOADED;
}
} // namespace

QVXDLCOModel::QVXDLCOModel()
{
    // One style list serves both data objects: each graph type sets its styles before it draws.
    palette.Init(&chart, VOLUME_STYLES + VOLTAGE_STYLES, 0);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("DLCO"));
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.VolumeData()));
    m_preAnalysis.Clear();
}

int32_t QVXDLCOModel::AddEffort2(QVXDLCOEffort* effort)
{
    if (effort == nullptr)
        return QVXGraphEfforts::AddUnusableData;
    // The count is checked before the palette is touched, so a full model refuses an effort
    // without using up a colour.
    if (m_efforts.GetCount() >= MaxEfforts)
        return QVXGraphEfforts::AddFull;
    // A negative index lets the palette pick a colour by effort type; 0 or more asks for exactly
    // that colour and fails if it cannot be reserved.
    int32_t colorIndex = effort->GetGraphColorIndex();
    if (colorIndex < 0)
    {
        colorIndex = palette.AllocateColor(short(effort->GetEffortTypeID()));
        if (colorIndex < 0)
            return QVXGraphEfforts::AddFull;
    }
    else if (!palette.ReserveColor(colorIndex))
        return QVXGraphEfforts::AddColorTaken;
    // A refused effort keeps its colour taken until ClearEfforts.
    if (!IsLoaded(effort->GetSVCSourceData()) || !IsLoaded(effort->GetGasSourceData()))
        return QVXGraphEfforts::AddUnusableData;
    return QVXGraphEfforts::InsertByTime(m_efforts, *effort, colorIndex, palette, false);
}

int32_t QVXDLCOModel::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                                const std::vector<uint8_t>& SVCRawData,
                                const std::vector<uint8_t>& gasRawData, double SVC)
{
    QVXDLCOEffort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    // Only the low byte of the test mode is kept, so 257 would become 1.
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    effort.SetVariable(QVXDLCOEffort::RefVC, SVC);
    // A trace that does not load is not reported here; AddEffort2 sees its state and refuses the
    // effort.
    QVXGraphEfforts::LoadTrace(effort.GetSVCSourceData(), SVCRawData);
    QVXGraphEfforts::LoadTrace(effort.GetGasSourceData(), gasRawData);
    return AddEffort2(&effort);
}

void QVXDLCOModel::ClearEfforts()
{
    m_efforts.Clear();
    palette.Clear();
    // The pre-analysis trace goes too, so a host that wants it must add it again after clearing.
    ClearPreAnalysisData();
}

bool QVXDLCOModel::RemoveEffort(int32_t colorIndex)
{
    return QVXGraphEfforts::RemoveByColor(m_efforts, colorIndex, palette);
}

void QVXDLCOModel::AddPreAnalysisData(const std::vector<uint8_t>& gasRawData)
{
    QVXDLCOEffort effort;
    effort.Clear();
    QVXGraphEfforts::LoadTrace(effort.GetGasSourceData(), gasRawData);
    AddPreAnalysisData2(&effort);
}

void QVXDLCOModel::AddPreAnalysisData2(const QVXDLCOEffort* effort)
{
    // Unusable input drops the trace held so far instead of keeping it, so an old trace is never
    // drawn behind new efforts.
    if (effort == nullptr || !IsLoaded(effort->GetGasSourceData()))
    {
        ClearPreAnalysisData();
        return;
    }
    m_preAnalysis = *effort;
}

void QVXDLCOModel::ClearPreAnalysisData()
{
    m_preAnalysis.Clear();
}

bool QVXDLCOModel::HasPreAnalysisData() const
{
    return IsLoaded(m_preAnalysis.GetGasSourceData());
}

bool QVXDLCOModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The filters are copied because the predicted row must be asked for here, whatever the host
    // chose, without changing the host's own setting.
    QVXEffortFilters asked = filters;
    asked.PredFilter = true;
    return QVXGraphEfforts::ForEachFiltered<QVXDLCOEffort>(
        server, PF_TEST_TYPE_DLCO, asked,
        [&](int32_t index, QVXDLCOEffort& effort)
        {
            // The gas trace comes first and the SVC trace second; the third blob is not used.
            std::vector<uint8_t> blobs[3];
            double SVC = 0.0;
            if (!QVXGraphEfforts::ReadBlobs(server, PF_TEST_TYPE_DLCO, index, blobs) ||
                FAILED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_DLCO, QVXDLCOEffort::RefVC, index, &SVC)))
                return false;
            QVXGraphEfforts::LoadTrace(effort.GetGasSourceData(), blobs[0]);
            QVXGraphEfforts::LoadTrace(effort.GetSVCSourceData(), blobs[1]);
            effort.SetVariable(QVXDLCOEffort::RefVC, SVC);
            if (effort.GetEffortTypeID() == QVXPFEffort::KindPredicted)
                AddPreAnalysisData2(&effort);
            else
                AddEffort2(&effort);
            return true;
        });
}

bool QVXDLCOModel::Draw()
{
    sampleMode = false;
    // Hiding comes before the test for no efforts, so an emptied model leaves no old traces on
    // show.
    m_chartData.HideAll();
    footer.SetAllLines(QString());
    title.SetAllSubtitles(QString());
    // One default entry per effort must exist before the loop, which passes each entry by index to
    // PlotVolumeTrace; a predicted effort keeps the default.
    m_lifts.assign(size_t(m_efforts.GetCount()), QVXDLCOChartData::Lift());
    if (m_efforts.GetCount() == 0)
        return false;
    const QVXDLCOGasSourceData* preAnalysis =
        HasPreAnalysisData() ? &m_preAnalysis.GetGasSourceData() : nullptr;
    for (int i = 0; i < m_efforts.GetCount() && i < MaxEfforts; ++i)
    {
        const QVXDLCOEffort& effort = *m_efforts.GetItemAs(i);
        title.SetSubtitle(
            i, QString::fromStdString(QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage)));
        m_chartData.PlotGasTraces(i, effort.GetGasSourceData(), preAnalysis);
        // The pre-analysis trace has no volume trace of its own.
        if (effort.GetEffortTypeID() != QVXPFEffort::KindPredicted)
            m_chartData.PlotVolumeTrace(i, effort.GetSVCSourceData(),
                                        effort.GetVariable(QVXDLCOEffort::RefVC), m_lifts[size_t(i)]);
    }
    return true;
}

QVXDLCOChartData::Lift QVXDLCOModel::LiftOf(int i) const
{
    return i >= 0 && i < int(m_lifts.size()) ? m_lifts[size_t(i)] : QVXDLCOChartData::Lift();
}
