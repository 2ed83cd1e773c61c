/*
 * Holds the efforts of the pleth graph and turns them into chart data. Efforts arrive as raw
 * traces with fitted lines or from the server; both routes fill a temporary effort and pass it to
 * AddEffort2, which checks it, settles its colour and inserts it. LoadEffort later hands an effort
 * to the chart data with the current axis ends. Draw resets the open scale before the base class
 * draws and mirrors the open data afterwards, an order the chart data relies on.
 */
#include "QVXPlethModel.h"

#include "IQVXExCalc.h"
#include "QVXPFTestType.h"

QVXPlethModel::QVXPlethModel() : QVXEffortGraphModel(MaxEfforts)
{
    // The palette learns the number of closed and open sets before SetStyles below uses it.
    palette.Init(&chart, QVXPlethChartData::ClosedSetCount, QVXPlethChartData::OpenSetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("Pleth"));
    QVXPlethChartData::SetStyles(palette);
    // The chart gets pointers to the two data objects, which m_chartData goes on filling.
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_chartData.ClosedData()));
    chart.SetValue(QVX_CHART_Data2, QVariant::fromValue(m_chartData.OpenData()));
    m_chartData.LoadSamplePicture();
    m_chartData.SetAxisLines(BoxMax(), MouthMax());
    title.SetAllSubtitles(SampleDataText());
    footer.SetAllLines(SampleDataText());
    ClearEfforts();
}

// Callers in this class pass the address of a local effort, so the pointer must not be kept after
// the return.
int32_t QVXPlethModel::AddEffort2(QVXPlethEffort* effort)
{
    if (effort == nullptr)
        return QVXGraphEfforts::AddUnusableData;
    // Tested before a colour is allocated or reserved, so an effort refused here or by the next
    // check uses up none.
    if (m_efforts.GetCount() >= MaxEfforts)
        return QVXGraphEfforts::AddFull;
    const int loaded = QVXSourceData::DATA_STATE_LOADED;
    // One loaded loop is enough; the effort is refused only if neither is loaded.
    if (effort->GetPlethClosedSourceData().GetDataState() != loaded &&
        effort->GetPlethOpenSourceData().GetDataState() != loaded)
        return QVXGraphEfforts::AddUnusableData;
    // A negative index asks for a colour chosen by effort type. Any other index is a request for
    // that very colour and fails if it cannot be reserved.
    int32_t colorIndex = effort->GetGraphColorIndex();
    if (colorIndex < 0)
        colorIndex = palette.AllocateColor(short(effort->GetEffortTypeID()));
    else if (!palette.ReserveColor(colorIndex))
        return QVXGraphEfforts::AddColorTaken;
    const int32_t result = QVXGraphEfforts::InsertByTime(m_efforts, *effort, colorIndex, palette);
    // The new generation makes indexes remembered earlier stale, such as the one the context menu
    // keeps.
    if (result != QVXGraphEfforts::AddDuplicateTime)
        ++m_generation;
    return result;
}

int32_t QVXPlethModel::AddPlethEffort(const QVXOleDateTime& time, int16_t testMode, const FittedLines& lines,
                                      const std::vector<uint8_t>& rawClosedData,
                                      const std::vector<uint8_t>& rawOpenData)
{
    QVXPlethEffort effort;
    effort.Clear();
    effort.SetEffortTime(time);
    // Only the low byte is the effort type: 0x0103 gives 3.
    effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
    using V = QVXPlethEffort::VariableId;
    effort.SetVariable(V::PlethOpenSlope, lines.openSlope);
    effort.SetVariable(V::PlethOpenOffset, lines.openOffset);
    effort.SetVariable(V::PlethOpenISlope, lines.openISlope);
    effort.SetVariable(V::PlethOpenIOffset, lines.openIOffset);
    effort.SetVariable(V::PlethOpenESlope, lines.openESlope);
    effort.SetVariable(V::PlethOpenEOffset, lines.openEOffset);
    effort.SetVariable(V::PlethClosedSlope, lines.closedSlope);
    effort.SetVariable(V::PlethClosedOffset, lines.closedOffset);
    // Load results are not checked here; AddEffort2 judges the traces by their data state.
    QVXGraphEfforts::LoadTrace(effort.GetPlethClosedSourceData(), rawClosedData);
    QVXGraphEfforts::LoadTrace(effort.GetPlethOpenSourceData(), rawOpenData);
    return AddEffort2(&effort);
}

int32_t QVXPlethModel::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                                 const std::vector<uint8_t>& rawData)
{
    // The single trace is taken as the closed loop, with an empty open trace and default lines.
    return AddPlethEffort(time, testMode, FittedLines{}, rawData, {});
}

bool QVXPlethModel::LoadFromServer(IQVXExCalc& server)
{
    // The old efforts go first, so they are gone even if the server fails later.
    ClearEfforts();
    // Neither the predicted row nor the all-selected pre and post efforts.
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    asked.ExFVLFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    const int32_t testType = PF_TEST_TYPE_Pleth;
    using V = QVXPlethEffort::VariableId;
    const int lineIds[] = {V::PlethClosedOffset, V::PlethClosedSlope, V::PlethOpenOffset,
                           V::PlethOpenSlope,    V::PlethOpenIOffset, V::PlethOpenISlope,
                           V::PlethOpenEOffset,  V::PlethOpenESlope};
    return QVXGraphEfforts::ForEachFiltered<QVXPlethEffort>(
        server, testType, asked,
        [&](int32_t index, QVXPlethEffort& effort)
        {
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, testType, index, blobs))
                return false;
            // The server's order is open, closed, SVC, whereas AddPlethEffort takes the closed
            // trace first.
            QVXGraphEfforts::LoadTrace(effort.GetPlethOpenSourceData(), blobs[0]);
            QVXGraphEfforts::LoadTrace(effort.GetPlethClosedSourceData(), blobs[1]);
            QVXGraphEfforts::LoadTrace(effort.GetPlethSVCSourceData(), blobs[2]);
            for (int id : lineIds)
            {
                double value = 0.0;
                // Failing here leaves before AddEffort2, so an effort with missing line values is
                // not added.
                if (FAILED(server.GetFilteredEffortPFParam(testType, id, index, &value)))
                    return false;
                effort.SetVariable(id, value);
            }
            // The result is not used: an effort that is refused, for instance for a duplicate
            // time, does not make the load fail.
            AddEffort2(&effort);
            return true;
        });
}

bool QVXPlethModel::Draw()
{
    // The efforts are loaded at scale 1, so the scale applied to the previous picture must be
    // forgotten first.
    m_chartData.ResetAppliedOpenScale();
    if (!QVXEffortGraphModel::Draw())
        return false;
    // Done once per successful draw; a second turn would undo the first.
    m_chartData.MirrorOpenData();
    return true;
}

double QVXPlethModel::OpenScale() const
{
    // A property of 0 means no scale is asked for. Returning the applied scale then makes a
    // rescale to it change nothing.
    return properties.BoxPressureMaxForOpenData != 0 ? double(properties.BoxPressureMaxForOpenData)
                                                     : m_chartData.AppliedOpenScale();
}

void QVXPlethModel::BeginBuild()
{
    m_chartData.SetAxisLines(BoxMax(), MouthMax());
}

std::string QVXPlethModel::EffortLabel(const QVXPlethEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXPlethModel::LoadEffort(int i, const QVXPlethEffort& effort)
{
    m_chartData.LoadEffort(i, effort, BoxMax(), MouthMax());
    // One loop with points is enough for the effort to count as having data.
    return effort.GetPlethClosedSourceData().GetTracePointCount() > 0 ||
           effort.GetPlethOpenSourceData().GetTracePointCount() > 0;
}
