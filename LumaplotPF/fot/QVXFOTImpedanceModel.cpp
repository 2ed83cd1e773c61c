/*
 * Keeps the resistance and reactance of up to eight efforts in two parallel chart data objects,
 * one for each axis. An effort owns two sets in each: its index for measured values and its index
 * plus 8 for the fit. BuildEffort fills and styles these sets without showing them; ShowEffortSets
 * decides which are visible. The set numbers also pick the palette styles, so both must change
 * together.
 */
#include "QVXFOTImpedanceModel.h"

#include "QVXChartStyle.h"
#include "QVXFOTCoherenceModel.h"
#include "QVXPalette.h"

namespace
{
constexpr int POINT_ROOM = 33;
constexpr int CROSS = 9;
constexpr int CIRCLE = 10;
constexpr int MEASURED_POINT_SIZE = 7;
constexpr int FITTED_POINT_SIZE = 5;
constexpr int WIDTH = 2;
} // namespace

QVXFOTImpedanceModel::QVXFOTImpedanceModel()
    : QVXFOTModel(MaxEfforts),
      m_resistance(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, POINT_ROOM)),
      m_reactance(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, POINT_ROOM))
{
    // The palette needs a style for each of the 16 sets, while footer and title are sized by the 8
    // efforts.
    palette.Init(&chart, SetCount, SetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("FOT"));
    for (QVXChartData* data : {m_resistance.get(), m_reactance.get()})
        for (int set = 0; set < SetCount; ++set)
        {
            // Zero points with a last index of -1 make an empty range, so a set holds nothing
            // until its effort is built.
            data->SetNumPoints(set, 0);
            data->SetLastPoint(set, -1);
        }
    chart.SetChartType(1, QVXChart::Plot);
    chart.SetChartType(2, QVXChart::Plot);
    chart.SetData(1, m_resistance);
    chart.SetData(2, m_reactance);
    HideAllSets();
}

void QVXFOTImpedanceModel::HideAllSets()
{
    for (int set = 0; set < SetCount; ++set)
    {
        m_resistance->SetDisplay(set, QVXChartData::Hidden);
        m_reactance->SetDisplay(set, QVXChartData::Hidden);
    }
}

void QVXFOTImpedanceModel::ShowEffortSets()
{
    // Hiding first clears sets left visible by efforts no longer held. With two efforts, sets 0,
    // 8, 1 and 9 are then shown.
    HideAllSets();
    for (int i = 0; i < CountEfforts() && i < MaxEfforts; ++i)
        for (int set : {i, i + FittedSets})
        {
            m_resistance->SetDisplay(set, QVXChartData::Shown);
            m_reactance->SetDisplay(set, QVXChartData::Shown);
        }
}

void QVXFOTImpedanceModel::BuildEffort(int i, QVXFOTEffort& effort)
{
    // Past this check i + 8 is at most 15, the last of the 16 sets.
    if (i < 0 || i >= MaxEfforts)
        return;
    const double hole = m_resistance->GetHole();
    // The comparison is exact: 0.0 becomes the chart's hole value and leaves a gap, while 0.01 is
    // drawn.
    auto orHole = [hole](double value) { return value == 0.0 ? hole : value; };
    // A predicted effort has no fit: its line joins its own values.
    const bool predicted = effort.GetEffortTypeID() == QVXPFEffort::KindPredicted;
    // Restores the full range of 23 points, since the sets start out empty. Effort 2 uses sets 2
    // and 10.
    for (QVXChartData* data : {m_resistance.get(), m_reactance.get()})
        for (int set : {i, i + FittedSets})
        {
            data->SetNumPoints(set, FrequencyCount);
            data->SetFirstPoint(set, 0);
            data->SetLastPoint(set, FrequencyCount - 1);
        }
    for (int k = 0; k < FrequencyCount; ++k)
    {
        // Frequencies come from the coherence model, so both graphs place index k at the same Hz:
        // k = 5 is 14 Hz.
        const double frequency = QVXFOTCoherenceModel::Frequency(k);
        const double resistance = effort.GetVariable(QVXFOTEffort::FirstResistanceId + k);
        const double reactance = effort.GetVariable(QVXFOTEffort::FirstReactanceId + k);
        m_resistance->SetXElement(i, k, frequency);
        m_resistance->SetYElement(i, k, orHole(resistance));
        m_reactance->SetXElement(i, k, frequency);
        m_reactance->SetYElement(i, k, orHole(reactance));
        // The choice is made on the raw values and holes are put in afterwards, so a missing value
        // of a predicted effort also breaks its line. A fit of exactly 0 leaves a gap too.
        const double fittedResistance = predicted ? resistance : effort.EvaluateResistanceFit(frequency);
        const double fittedReactance = predicted ? reactance : effort.EvaluateReactanceFit(frequency);
        m_resistance->SetXElement(i + FittedSets, k, frequency);
        m_resistance->SetYElement(i + FittedSets, k, orHole(fittedResistance));
        m_reactance->SetXElement(i + FittedSets, k, frequency);
        m_reactance->SetYElement(i + FittedSets, k, orHole(fittedReactance));
    }

    const uint32_t colour = QVXPalette::GetColor(effort.GetGraphColorIndex());
    const int none = QVXChartLine::None;
    // Measured sets get points and no line, fitted sets a line and no points, in one colour per
    // effort. Resistance has crosses and solid lines, reactance circles and long dashes, which
    // tells the two axes apart.
    palette.SetDataStyle(i, colour, none, CROSS, none, colour, MEASURED_POINT_SIZE, WIDTH);
    palette.SetData2Style(i, colour, none, CIRCLE, none, colour, MEASURED_POINT_SIZE, WIDTH);
    palette.SetDataStyle(i + FittedSets, colour, QVXChartLine::Solid, QVXChartPoint::None,
                         QVXChartLine::Solid, colour, FITTED_POINT_SIZE, WIDTH);
    palette.SetData2Style(i + FittedSets, colour, QVXChartLine::LongDash, QVXChartPoint::None,
                          QVXChartLine::LongDash, colour, FITTED_POINT_SIZE, WIDTH);
}
