/*
 * Prepares two chart data objects, the bars and a two-point line, and attaches them to the chart
 * as groups 1 and 2. The constructor fills in the frequencies and the line once and hides the
 * bars. BuildEffort later writes an effort's values into its set but does not show it.
 */
#include "QVXFOTCoherenceModel.h"

#include "QVXChartStyle.h"

namespace
{
constexpr uint32_t BLACK = 0x000000;
// Red sits in the lowest byte of these colour values.
constexpr uint32_t RED = 0x0000FF;
constexpr int REFERENCE_ROOM = 10;
} // namespace

QVXFOTCoherenceModel::QVXFOTCoherenceModel()
    : QVXFOTModel(MaxEfforts),
      m_coherence(std::make_shared<QVXChartData>(QVXChartData::Array, MaxEfforts, FrequencyCount)),
      m_reference(std::make_shared<QVXChartData>(QVXChartData::General, 1, REFERENCE_ROOM))
{
    palette.Init(&chart, 1, 1);
    footer.Init(&chart, 1);
    title.Init(&chart, 1);
    title.SetTitle(QStringLiteral("FOT"));
    for (int k = 0; k < FrequencyCount; ++k)
        m_coherence->SetXElement(0, k, Frequency(k));
    // The last point is an inclusive index, so 23 frequencies end at 22.
    m_coherence->SetLastPoint(0, FrequencyCount - 1);
    BuildReferenceLine();
    // Solid black bars, a thin red reference line (black on paper).
    const int solid = QVXChartLine::Solid;
    palette.SetDataStyle(0, BLACK, solid, QVXChartPoint::None, solid, BLACK, 7, 1);
    palette.SetData2Style(0, RED, solid, QVXChartPoint::None, solid, RED, 7, 1);
    chart.SetChartType(1, QVXChart::Bar);
    chart.SetChartType(2, QVXChart::Plot);
    chart.SetData(1, m_coherence);
    chart.SetData(2, m_reference);
    HideAllSets();
}

// Count, coordinates and both end indices are written anew, so calling this again restores a line
// whose points were emptied.
void QVXFOTCoherenceModel::BuildReferenceLine()
{
    m_reference->SetNumPoints(0, 2);
    m_reference->SetXElement(0, 0, 0.0);
    m_reference->SetYElement(0, 0, ReferenceCoherence);
    m_reference->SetXElement(0, 1, ReferenceLineEndHz);
    m_reference->SetYElement(0, 1, ReferenceCoherence);
    m_reference->SetFirstPoint(0, 0);
    m_reference->SetLastPoint(0, 1);
}

// Touches the bars alone; the reference line keeps its display state.
void QVXFOTCoherenceModel::HideAllSets()
{
    for (int set = 0; set < m_coherence->GetNumSets(); ++set)
        m_coherence->SetDisplay(set, QVXChartData::Hidden);
}

void QVXFOTCoherenceModel::BuildEffort(int i, QVXFOTEffort& effort)
{
    if (i < 0 || i >= m_coherence->GetNumSets())
        return;
    // Values as they come: a frequency without a result stands at 0.
    for (int k = 0; k < FrequencyCount; ++k)
    {
        // The bars run from 4 Hz at k = 0 to 48 Hz at k = 22, so the reference line, ending at 50
        // Hz, passes the last one.
        m_coherence->SetXElement(i, k, Frequency(k));
        m_coherence->SetYElement(i, k, effort.GetVariable(QVXFOTEffort::FirstCoherenceId + k));
    }
    m_coherence->SetLastPoint(i, FrequencyCount - 1);
}
