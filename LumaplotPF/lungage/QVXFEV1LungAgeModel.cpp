/*
 * Holds the patient values and turns them into the chart's two data objects, labels and axes. The
 * constructor builds the fixed chart setup once; after that LoadFromServer replaces the patient
 * values and Compute rewrites points, visibility and axis ends from them. Compute must follow each
 * change of a patient value, since the results and the chart keep their last state until then. It
 * goes over the ages twice, first for the highest prediction and then for the percentages that
 * depend on it.
 */
#include "QVXFEV1LungAgeModel.h"

#include "IQVXExCalc.h"
#include "QVXFEV1LungAgeEquations.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr QVXColorRef BLACK = 0;
constexpr QVXColorRef BAND_GREY = QVXRGB(128, 128, 128);
constexpr QVXColorRef FOOTER_RED = 255;
// Equals the largest band share, so the 120 % band still fits below the axis end at its peak.
constexpr double AXIS_HEADROOM = 1.2;
// Start value for the search of the smallest difference. A NaN difference never compares below it,
// so no lung age is found from such input.
constexpr double NO_DIFFERENCE_YET = 999.0;
// Shares of the predicted value the bands show.
constexpr double BAND_SHARES[QVXFEV1LungAgeModel::BandCount] = {0.8, 0.9, 1.0, 1.1, 1.2};
// Percent axis without bands.
constexpr double DEFAULT_PERCENT_AXIS_MAX = 120.0;

// Calculation-server ids.
constexpr int32_t TEST_TYPE_FVC = 1;
constexpr int32_t FEV1_VARIABLE = 4;
constexpr int ETHNIC_GROUP_ITEM = 6008;
const std::string DEMOGRAPHIC_DELIMITER = "\x16";
} // namespace

QString QVXFEV1LungAgeModel::PercentAxisTitle(int ageOfMaximum)
{
    return QStringLiteral("FEV1 (% maximum at age %1)").arg(ageOfMaximum);
}

QString QVXFEV1LungAgeModel::BandLabel(int band)
{
    // Shares such as 1.1 have no exact binary form; rounding keeps a product just below a whole
    // number from being cut to the next lower one.
    return QStringLiteral("%1%").arg(int(std::lround(BAND_SHARES[band] * 100.0)));
}

QVXFEV1LungAgeModel::QVXFEV1LungAgeModel()
{
    sampleMode = false;
    showTitle = true;
    showSubtitle = false;
    chart.SetPropString(QVX_CHART_Font, "Arial,12");
    // Repainting stays off until the chart is fully set up, and is turned on again just before the
    // first Compute.
    chart.SetValue(QVX_CHART_Repaint, 0);
    title.Init(&chart, 1);
    title.SetTitle(TitleText());
    title.SetShowTitle(true);
    title.SetShowSubtitle(false);
    footer.Init(&chart, 1);
    footer.SetColor(FOOTER_RED);
    palette.Init(&chart, BandCount, 3);

    m_bandData = std::make_shared<QVXChartData>(QVXChartData::General, BandCount, BandPoints);
    // The last point is an index, hence the count less one: 85 points end at index 84, which is
    // age 99.
    for (int set = 0; set < BandCount; ++set)
    {
        m_bandData->SetNumPoints(set, BandPoints);
        m_bandData->SetLastPoint(set, BandPoints - 1);
    }
    // Created with one point per set; the loop below raises the line set to three: the patient's
    // point, the corner and the foot.
    m_patientData = std::make_shared<QVXChartData>(QVXChartData::General, 3, 1);
    const int patientPoints[3] = {1, 3, 1};
    for (int set = 0; set < 3; ++set)
    {
        m_patientData->SetNumPoints(set, patientPoints[set]);
        m_patientData->SetLastPoint(set, patientPoints[set] - 1);
    }

    for (int band = 0; band < BandCount; ++band)
        palette.SetDataStyle(band, BAND_GREY, 2, 1, 2, BLACK, 7, 1);
    palette.SetData2Style(PatientPoint, BLACK, 1, 2, 1, BLACK, 12, 1);
    palette.SetData2Style(LungAgeLine, BLACK, 2, 1, 2, BLACK, 7, 1);
    palette.SetData2Style(LungAgeFoot, BLACK, 1, 12, 1, BLACK, 12, 1);

    chart.SetValues({{QVX_CHART_Type, int(QVXChart::Plot)},
                     {QVX_CHART_Type2, int(QVXChart::Plot)},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YPrecision, 0},
                     {QVX_CHART_Y2Precision, 1},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_XMax, 100.0},
                     {QVX_CHART_Y2Min, 0.0},
                     {QVX_CHART_Data, QVariant::fromValue(m_bandData)},
                     {QVX_CHART_Data2, QVariant::fromValue(m_patientData)},
                     {QVX_CHART_Y2Data, 2},
                     {QVX_CHART_XTitle, AgeAxisTitle()},
                     {QVX_CHART_Y2Title, LitreAxisTitle()},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_Y2TitleRotation, 3},
                     // The litre axis carries the patient's marks.
                     {QVX_CHART_Y2Show, 1},
                     // Both ends follow the largest prediction: labels at round steps only.
                     {QVX_CHART_YLabelEnds, 0},
                     {QVX_CHART_Y2LabelEnds, 0}});

    // Each label hangs on point 0 of its band, the age of 15, and so moves with the curve when
    // Compute writes new values. The area ids are kept because Compute shows and hides the labels
    // through them.
    for (int band = 0; band < BandCount; ++band)
    {
        int area = chart.CreateTextArea();
        m_labelAreas[size_t(band)] = area;
        chart.SetTextAreaValue(area, QVX_TEXT_Strings, QStringList{BandLabel(band)});
        chart.SetTextAreaValue(area, QVX_TEXT_AttachMethod, QVXChartTextArea::AttachDataPoint);
        chart.SetTextAreaValue(area, QVX_TEXT_Anchor, QVXChartTextArea::AnchorEast);
        chart.SetTextAreaValue(area, QVX_TEXT_Offset, 5);
        chart.SetTextAreaValue(area, QVX_TEXT_Adjust, 1);
        chart.SetTextAreaValue(area, QVX_TEXT_Border, 0);
        chart.SetTextAreaValue(area, QVX_TEXT_Shown, 1);
        chart.SetTextAreaValue(area, QVX_TEXT_Foreground, int(BAND_GREY));
        chart.SetTextAreaValue(area, QVX_TEXT_DataGroup, 1);
        chart.SetTextAreaValue(area, QVX_TEXT_AttachSet, band);
        chart.SetTextAreaValue(area, QVX_TEXT_AttachPoint, 0);
        chart.SetTextAreaValue(area, QVX_TEXT_Font, QStringLiteral("Arial,10"));
    }
    chart.SetValue(QVX_CHART_Repaint, 1);
    // With the default sex of 0 each prediction is 0.0, so a new model starts with bands and marks
    // hidden.
    Compute();
}

void QVXFEV1LungAgeModel::LoadFromServer(IQVXExCalc& server)
{
    // Everything is cleared first so that no value of the previous patient survives a failed call.
    // The values are cleared again after a failure in case the call had already written to them.
    age = 0.0;
    sex = 0;
    height = 0.0;
    ethnicGroup = 0;
    measuredFEV1 = 0.0;
    if (FAILED(server.GetAge(&age)))
        age = 0.0;
    if (FAILED(server.GetSex(&sex)))
        sex = 0;
    if (FAILED(server.GetHeight(&height)))
        height = 0.0;
    std::string ethnicText;
    // Text that does not start with a number yields 0 from atoi, which selects the Caucasian sets.
    if (SUCCEEDED(server.GetDemographicData(DEMOGRAPHIC_DELIMITER, 0, std::to_string(ETHNIC_GROUP_ITEM),
                                            &ethnicText)))
        ethnicGroup = std::atoi(ethnicText.c_str());

    int32_t count = 0;
    // The filter has to be set before the count and the parameter are read, as both work on the
    // filtered efforts. With a count of 0, 2 or more, measuredFEV1 stays 0, and Compute then hides
    // the marks once the closest prediction exceeds 0.5 L.
    if (FAILED(server.SetEffortFilter(TEST_TYPE_FVC, false, true, false, false, false, false, false, false,
                                      false)) ||
        FAILED(server.GetFilteredEffortCount(TEST_TYPE_FVC, &count)) || count != 1)
        return;
    double fev1 = 0.0;
    if (SUCCEEDED(server.GetFilteredEffortPFParam(TEST_TYPE_FVC, FEV1_VARIABLE, 0, &fev1)))
        measuredFEV1 = fev1;
}

void QVXFEV1LungAgeModel::SetPatientPoint(int set, int point, double x, double y)
{
    const double hole = m_patientData->GetHole();
    // One unusable coordinate turns the whole point into a gap, so callers need to pass NaN for
    // just one of the two.
    if (!std::isfinite(x) || !std::isfinite(y))
        x = y = hole;
    m_patientData->SetXElement(set, point, x);
    m_patientData->SetYElement(set, point, y);
}

void QVXFEV1LungAgeModel::Compute()
{
    m_lungAge = 0.0;
    m_predictedAtLungAge = 0.0;
    m_litreAxisMax = 0.0;
    m_percentAxisMax = 0.0;
    double bestDifference = NO_DIFFERENCE_YET;
    bool lungAgeFound = false;

    // The youngest age of equal maxima wins.
    m_maximumPredicted = QVXFEV1LungAgeEquations::PredictedFEV1(sex, ethnicGroup, FirstAge, height);
    m_ageOfMaximum = FirstAge;
    // A pass of its own, because even the first band point is a percentage of the maximum over all
    // ages.
    for (int year = FirstAge + 1; year <= LastAge; ++year)
    {
        double predicted = QVXFEV1LungAgeEquations::PredictedFEV1(sex, ethnicGroup, year, height);
        if (predicted > m_maximumPredicted)
        {
            m_maximumPredicted = predicted;
            m_ageOfMaximum = year;
        }
    }
    // Also guards the division below: without a positive, finite maximum no percentage is formed.
    m_bandsShown = std::isfinite(m_maximumPredicted) && m_maximumPredicted > 0.0;

    const double hole = m_bandData->GetHole();
    for (int year = FirstAge; year <= LastAge; ++year)
    {
        const int index = year - FirstAge;
        double predicted = QVXFEV1LungAgeEquations::PredictedFEV1(sex, ethnicGroup, year, height);
        m_litreAxisMax = std::max(m_litreAxisMax, AXIS_HEADROOM * predicted);
        double difference = std::abs(measuredFEV1 - predicted);
        // Predictions can rise in youth and fall later, so two ages may lie equally close to the
        // measured value; the strict comparison keeps the younger one.
        if (difference < bestDifference)
        {
            bestDifference = difference;
            m_lungAge = year;
            m_predictedAtLungAge = predicted;
            lungAgeFound = true;
        }
        double percent = m_bandsShown ? predicted / m_maximumPredicted * 100.0 : hole;
        if (m_bandsShown)
            m_percentAxisMax = std::max(m_percentAxisMax, AXIS_HEADROOM * percent);
        // Age 100 has index 85 and no band point, but it has already counted for the axes and the
        // lung age.
        if (index >= BandPoints)
            continue;
        for (int band = 0; band < BandCount; ++band)
        {
            m_bandData->SetXElement(band, index, m_bandsShown ? double(year) : hole);
            // Example: a prediction of 3.6 L against a maximum of 4.5 L is 80 %, so the lowest
            // band lies at 64 and the highest at 96.
            m_bandData->SetYElement(band, index, m_bandsShown ? BAND_SHARES[band] * percent : hole);
        }
    }
    // The loop left the maximum at 0 in this case, which would give the axis no length.
    if (!m_bandsShown)
        m_percentAxisMax = DEFAULT_PERCENT_AXIS_MAX;
    // The labels are text areas of their own, so they are switched along with the data sets.
    for (int band = 0; band < BandCount; ++band)
    {
        m_bandData->SetDisplay(band, m_bandsShown ? QVXChartData::Shown : QVXChartData::Hidden);
        chart.SetTextAreaValue(m_labelAreas[size_t(band)], QVX_TEXT_Shown, m_bandsShown ? 1 : 0);
    }

    // A lung age far above the measured value says nothing, nor one without
    // curves: hide the marks.
    // The tiny allowance keeps a difference of exactly 0.5 L shown despite rounding.
    m_shownFEV1 = measuredFEV1;
    // The difference is signed. A measured 1.0 L whose closest prediction is 1.8 L is 0.8 L short
    // and hides the marks, while a value above all predictions keeps them, at the age of the
    // maximum.
    if (!lungAgeFound || !m_bandsShown || !std::isfinite(measuredFEV1) ||
        m_predictedAtLungAge - measuredFEV1 > MarkerToleranceLiters + 1e-9)
    {
        m_shownFEV1 = HiddenValue;
        m_lungAge = HiddenValue;
        m_predictedAtLungAge = HiddenValue;
    }
    // Hidden marks become gaps: at -1 they would still peep out of the data
    // margin beside the axes.
    const bool hidden = m_lungAge == HiddenValue;
    // SetPatientPoint turns the NaN into the chart's hole value, for x as well as y.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SetPatientPoint(PatientPoint, 0, age, hidden ? nan : m_shownFEV1);
    // The line runs from the patient's point across to the lung age and then down: age 40 with 3.0
    // L and a lung age of 60 predicted at 3.02 L gives (40, 3.0), (60, 3.02), (60, 0.15).
    SetPatientPoint(LungAgeLine, 0, age, hidden ? nan : m_shownFEV1);
    SetPatientPoint(LungAgeLine, 1, m_lungAge, hidden ? nan : m_predictedAtLungAge);
    SetPatientPoint(LungAgeLine, 2, m_lungAge, hidden ? nan : LungAgeFootLiters);
    SetPatientPoint(LungAgeFoot, 0, m_lungAge, hidden ? nan : LungAgeFootLiters);

    // With bands shown, both axes start at 0 and end at 1.2 times the maximum, so litre marks sit
    // correctly over the percent bands: for a maximum of 4.5 L, 5.4 L and 120 % share one height.
    // Changing the headroom of one axis alone would break this.
    chart.SetValues({{QVX_CHART_Y2Max, m_litreAxisMax},
                     {QVX_CHART_YMax, m_percentAxisMax},
                     {QVX_CHART_YTitle, PercentAxisTitle(m_ageOfMaximum)}});
}
