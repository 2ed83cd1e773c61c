/*
 * Keeps at most one record per effort kind and turns the records into stacked bars. Records come
 * in through AddEffort, either directly, from the sample or from LoadFromServer. None of these
 * paths except the sample touches the chart; Draw must follow to fill the bar data, the labels,
 * the footer and the axis maximum.
 */
#include "QVXLungVolumesModel.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Red sits in the lowest byte and blue in the highest of the three.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0xFF0000;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t GREY = 0x808080;
constexpr uint32_t WHITE = 0xFFFFFF;

QVXChartStyle BarStyle(uint32_t colour)
{
    QVXChartStyle style;
    style.colour = colour;
    style.fillPattern = QVXChartFill::Solid;
    style.linePattern = QVXChartLine::Solid;
    style.width = 1;
    style.pointStyle = QVXChartPoint::None;
    return style;
}

// The label of a bar by its effort kind; empty for a kind the graph does not know.
bool KindLabel(uint8_t kind, QString& label)
{
    switch (kind)
    {
    case QVXPFEffort::KindPredicted:
        label = QStringLiteral("Pred");
        return true;
    case QVXPFEffort::KindPre:
        label = QStringLiteral("Pre");
        return true;
    case QVXPFEffort::KindPost:
        label = QStringLiteral("Post");
        return true;
    case QVXPFEffort::KindChallenge:
        label = QStringLiteral("Chlg");
        return true;
    case QVXPFEffort::KindStage:
        label = QStringLiteral("Stage");
        return true;
    default:
        label.clear();
        return false;
    }
}
} // namespace

QVXLungVolumesModel::QVXLungVolumesModel()
    : m_bars(std::make_shared<QVXChartData>(QVXChartData::Array, LayerCount, 0)),
      m_colourStyles{BarStyle(RED), BarStyle(GREEN), BarStyle(BLUE)}, m_monoStyles{BarStyle(BLACK),
                                                                                   BarStyle(GREY),
                                                                                   BarStyle(WHITE)}
{
    footer.Init(&chart, MaxRecords);
    title.Init(&chart, MaxRecords);
    title.SetTitle(QStringLiteral("Lung Volumes"));
    m_bars->SetSetLabel(RVLayer, "RV");
    m_bars->SetSetLabel(ERVLayer, "ERV");
    m_bars->SetSetLabel(ICLayer, "IC");
    // The data object is handed over once; Draw later writes new values into this same object.
    chart.SetValue(QVX_CHART_Data, QVariant::fromValue(m_bars));
    LoadSample();
}

// Does not clear first, so it relies on an empty list, as in the constructor. The tallest sample
// bar is Post with 2.75 + 1.0 + 2.0 = 5.75, which makes the axis end at 6.
void QVXLungVolumesModel::LoadSample()
{
    AddEffort(QVXPFEffort::KindPredicted, 1.0, 1.5, 2.0);
    AddEffort(QVXPFEffort::KindPre, 2.0, 0.5, 1.5);
    AddEffort(QVXPFEffort::KindPost, 2.75, 1.0, 2.0);
    AddEffort(QVXPFEffort::KindChallenge, 1.0, 0.75, 1.75);
    Draw();
}

int16_t QVXLungVolumesModel::AddEffort(int16_t effortType, double RV, double ERV, double IC)
{
    // Tested before the kind, so a full list answers AddFull even for a kind it already holds.
    if (int(m_records.size()) >= MaxRecords)
        return AddFull;
    // Only the low byte counts: 257 is stored as kind 1 and collides with a record of kind 1.
    const uint8_t kind = uint8_t(effortType & 0xFF);
    if (std::any_of(m_records.begin(), m_records.end(),
                    [kind](const QVXPFEffort::LUNG_VOLUME_EFFORT& record) { return record.kind == kind; }))
        return AddKindHeld;
    QVXPFEffort::LUNG_VOLUME_EFFORT record;
    record.kind = kind;
    record.RV = RV;
    record.ERV = ERV;
    record.IC = IC;
    m_records.push_back(record);
    return Added;
}

bool QVXLungVolumesModel::LoadFromServer(IQVXExCalc& server)
{
    // The old records go even if the server then fails. A failure midway returns false but keeps
    // the efforts added up to that point.
    ClearEfforts();
    int32_t count = 0;
    if (FAILED(server.GetFilteredEffortCount(LungVolumeTestType, &count)))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        int32_t kind = 0;
        if (FAILED(server.GetFilteredEffortTestMode(LungVolumeTestType, index, &kind)))
            return false;
        // Stage efforts are left out only on this path; AddEffort itself accepts them and Draw has
        // a label for them.
        if (uint8_t(kind & 0xFF) == QVXPFEffort::KindStage)
            continue;
        double volumes[LayerCount] = {0.0, 0.0, 0.0};
        // The order must match the layer indices, since the results are read back by RVLayer,
        // ERVLayer and ICLayer.
        const int32_t variables[LayerCount] = {RVVariable, ERVVariable, ICVariable};
        for (int layer = 0; layer < LayerCount; ++layer)
            if (FAILED(server.GetFilteredEffortPFParam(LungVolumeTestType, variables[layer], index,
                                                       &volumes[layer])))
                return false;
        // A record the graph cannot hold is left out.
        AddEffort(int16_t(kind), volumes[RVLayer], volumes[ERVLayer], volumes[ICLayer]);
    }
    return true;
}

bool QVXLungVolumesModel::Draw()
{
    footer.SetAllLines(sampleMode ? SampleText() : QString());
    const int bars = int(m_records.size());
    m_bars->SetNumPoints(0, bars);
    // The last point is an index: four bars give 3, and an empty list gives -1.
    for (int layer = 0; layer < LayerCount; ++layer)
        m_bars->SetLastPoint(layer, bars - 1);
    m_labels.clear();
    if (bars == 0)
    {
        // Must come after SetAllLines, which would overwrite it. The axis maximum keeps its
        // previous value on this path.
        footer.SetLine(0, NoEffortsText());
        return false;
    }
    double highest = 0.0;
    for (int k = 0; k < bars; ++k)
    {
        const QVXPFEffort::LUNG_VOLUME_EFFORT& record = m_records[size_t(k)];
        QString label;
        // An unknown kind is reported but keeps its bar with an empty label, so labels and bars
        // stay in step.
        if (!KindLabel(record.kind, label))
            QVX_REPORT("Invalid effort type: %d.", int(record.kind));
        m_labels << label;
        m_bars->SetXElement(RVLayer, k, double(k));
        m_bars->SetYElement(RVLayer, k, record.RV);
        m_bars->SetYElement(ERVLayer, k, record.ERV);
        m_bars->SetYElement(ICLayer, k, record.IC);
        // The layers are stacked, so the height of a bar is the sum of its three volumes.
        highest = std::max(highest, record.RV + record.ERV + record.IC);
    }
    // Rounded up to whole litres: 4.5 gives 5, while exactly 4.0 stays 4 and the bar reaches the
    // axis end.
    m_volumeAxisMax = std::ceil(highest);
    return true;
}
