#pragma once

#include "QVXGraphModel.h"

#include <QString>

#include <array>
#include <cstdint>

class IQVXExCalc;

// What the FEV1 lung-age graph shows: the predicted FEV1 over age for the
// patient's sex, ethnic group and height as five bands (80 .. 120 % of the
// predicted value, in per cent of the highest prediction over life), the
// patient's measured FEV1 at his age, and his lung age, the age whose
// prediction comes closest to the measured value, marked by a line across
// and down to the age axis.
class QVXFEV1LungAgeModel : public QVXGraphModel
{
public:
    static constexpr int BandCount = 5;
    static constexpr int BandPoints = 85; // ages 15 .. 99
    static constexpr int FirstAge = 15;
    static constexpr int LastAge = 100;
    static constexpr double HiddenValue = -1.0;
    // Sets of the second data: the patient's point, the lung-age line and its foot.
    enum PatientSet
    {
        PatientPoint = 0,
        LungAgeLine = 1,
        LungAgeFoot = 2,
    };
    static constexpr double LungAgeFootLiters = 0.15;
    // A lung age is shown only while its prediction lies no more than this
    // above the measured FEV1.
    static constexpr double MarkerToleranceLiters = 0.5;

    static QString TitleText() { return QStringLiteral("NHANES III FEV1 Lung Age"); }
    static QString AgeAxisTitle() { return QStringLiteral("Age (years)"); }
    static QString LitreAxisTitle() { return QStringLiteral("FEV1 (L)"); }
    static QString PercentAxisTitle(int ageOfMaximum);
    static QString BandLabel(int band);

    QVXFEV1LungAgeModel();

    // Patient values the graph is computed from.
    int16_t sex = 0;           // 1 male, 2 female; other codes show no bands
    int32_t ethnicGroup = 0;   // 2 African-American, 3 Mexican-American, others Caucasian
    double age = 0.0;          // years
    double height = 0.0;       // cm
    double measuredFEV1 = 0.0; // L

    // Reads the patient values from the server's current visit; the
    // measured FEV1 is the one pre FVC effort's, 0 unless exactly one passes.
    void LoadFromServer(IQVXExCalc& server);
    // Computes the bands, the lung age and the axes into the chart.
    void Compute();

    // Results of the last Compute (-1 where the markers are hidden).
    double LungAge() const { return m_lungAge; }
    double PredictedAtLungAge() const { return m_predictedAtLungAge; }
    double ShownFEV1() const { return m_shownFEV1; }
    int AgeOfMaximum() const { return m_ageOfMaximum; }
    double MaximumPredicted() const { return m_maximumPredicted; }
    double LitreAxisMax() const { return m_litreAxisMax; }
    double PercentAxisMax() const { return m_percentAxisMax; }
    bool BandsShown() const { return m_bandsShown; }
    QVXChartDataPtr BandData() const { return m_bandData; }
    QVXChartDataPtr PatientData() const { return m_patientData; }
    int BandLabelArea(int band) const { return m_labelAreas[size_t(band)]; }

private:
    void SetPatientPoint(int set, int point, double x, double y);

    QVXChartDataPtr m_bandData;
    QVXChartDataPtr m_patientData;
    std::array<int, BandCount> m_labelAreas{};
    double m_lungAge = HiddenValue;
    double m_predictedAtLungAge = HiddenValue;
    double m_shownFEV1 = HiddenValue;
    int m_ageOfMaximum = FirstAge;
    double m_maximumPredicted = 0.0;
    double m_litreAxisMax = 0.0;
    double m_percentAxisMax = 0.0;
    bool m_bandsShown = false;
};
