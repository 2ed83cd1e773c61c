#pragma once

#include "QVXChartData.h"
#include "QVXChartStyle.h"
#include "QVXGraphModel.h"
#include "QVXOleDateTime.h"
#include "QVXPFTestType.h"
#include "QVXVariablesCollection.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QVXPatient;
class QVXPatientFile;
class QVXVisit;
class QVXVisitsCollection;

// What the visit-trend graph draws: up to four variables of one patient
// across the visits chosen for trending, each as values and as per cent of
// predicted, with even and proportional date spacing, for the three effort
// kinds (pre, post, challenge; or three gas-exchange summary points), with
// limit lines, stage minimum/maximum bars and the most recent visit's bars.
// Every variant is built at once, so the display properties only choose.
//
// The three 60-set data objects number their sets 15 x block + 5 x kind +
// slot: block 0 values evenly spaced, 1 per cent evenly spaced, 2 values by
// date, 3 per cent by date; kind 0 pre, 1 post, 2 challenge; slot 0..3 the
// variable, 4 the legend entry of the kind.
class QVXTrendModel : public QVXGraphModel
{
public:
    static constexpr int VariableSlots = 4;
    static constexpr int LegendSlot = 4;
    static constexpr int MaxVisits = 100;
    static constexpr int SetCount = 60;
    static constexpr int RecentSetCount = 3;
    static constexpr int LimitPoints = 5;
    // Variable ids from here on are gas-exchange variables.
    static constexpr int32_t FirstGXVariable = 1000;
    // Test type of the pulmonary variables computed from gas exchange.
    static constexpr int32_t KinoraTestType = PF_TEST_TYPE_Kinora;
    // Summary types of gas-exchange values.
    static constexpr int16_t GXSummaryNone = 10200;
    static constexpr int16_t GXSummaryPredicted = 10201;
    // Pulmonary data types: predicted, then value / stage minimum / stage maximum per kind.
    static constexpr int32_t PFPredicted = 10101;
    static constexpr int32_t PFPre = 10102;
    static constexpr int32_t PFChlg = 10104;
    static constexpr int32_t PFPost = 10107;
    // Where empty bounds start, and the gas-exchange "no value": the derived
    // data's empty cell, a float, as the summaries give it.
    static constexpr double NoBoundYet = 1000000.0;
    static constexpr double GXNoValue = 3.4028235e38F;

    enum GraphTypes : int16_t
    {
        TrendLines = 0,
        MinMaxBars = 1,
        MostRecentVisit = 2,
    };
    enum Kind : int
    {
        KindPre = 0,
        KindPost = 1,
        KindChlg = 2,
    };

    struct Properties
    {
        bool ProportionalDateSpacing = true;
        bool PlotAsPercentPredicted = false;
        bool SuppressScale = false;
        int32_t Variable1 = 0;
        int32_t Variable2 = 0;
        int32_t Variable3 = 0;
        int32_t Variable4 = 0;
        int16_t AverageType = 2;
        int16_t AverageX = 5;
        int16_t AverageY = 180;
        int16_t FirstGXFilter = 10203;
        int16_t SecondGXFilter = 10205;
        int16_t ThirdGXFilter = 10207;
        int16_t Limits = 0;
        int16_t GraphType = TrendLines;
        int16_t FontSize = 6;
    };

    QVXTrendModel();

    Properties properties;
    int32_t Variable(int slot) const;

    // Variable definitions the attached server knows.
    QVXVariablesCollection AllVariables;
    std::array<QString, VariableSlots> VariableNames;
    std::array<QString, VariableSlots> VariableUnits;
    std::array<int, VariableSlots> VariableGraphDecimals{};
    std::array<double, VariableSlots> VariableDefaultMaximum{};
    // Whether any trended visit of the slot has no predicted value, and the
    // lines of its note: "Missing predicted data." and, for each such visit,
    // its date and why.
    std::array<bool, VariableSlots> PercentPredictedMissing{};
    std::array<QStringList, VariableSlots> MissingPredictedNotes;
    // Why a visit has no predicted pulmonary value of a variable, from the
    // program that knows its equations; unset or empty: not known.
    std::function<std::string(const QVXPatient& patient, QVXVisit& visit, int testType, int variableId)>
        PredictedReason;

    // The server's patient file at the last build; null when it had none.
    QVXPatientFile* PatientFile = nullptr;
    QVXVisitsCollection* VisitsCollection = nullptr;
    int VisitCount = 0;
    int SelectedVariableCount = 0;
    // Trended visits, oldest first.
    std::vector<int32_t> VisitIds;
    std::vector<QVXOleDateTime> VisitDates;
    std::vector<double> VisitDatePositions;
    std::vector<double> VisitIndexPositions;
    std::vector<QString> VisitLabels;
    // Value-axis bounds per sub-graph (entry 4 belongs to none).
    std::array<double, VariableSlots + 1> AxisMaximum{};
    std::array<double, VariableSlots + 1> AxisMinimum{};
    std::array<double, VariableSlots + 1> PercentAxisMaximum{};
    std::array<double, VariableSlots + 1> PercentAxisMinimum{};
    double RecentPercentMax = 0.0;
    std::array<int, SetCount> SetPointCounts{};

    QVXChartDataPtr ValueData;
    QVXChartDataPtr LimitData;
    QVXChartDataPtr MinMaxData;
    QVXChartDataPtr RecentBarData;
    QVXChartDataPtr RecentLimitData;
    double HoleValue = QVXChartData::DEFAULT_HOLE;
    // The red "Missing predicted data." note of a sub-graph.
    int MessageArea = 0;

    QString PercentPredictedText() const { return QStringLiteral("% Predicted"); }
    static QString KindLabel(int kind);
    // Text of a gas-exchange summary type; empty for any other value.
    static QString GetGXSummaryLabel(int summaryType);

    // Chart data, header and fonts of the graph type in GraphType.
    void ApplyGraphType();
    // Style list of a graph type for a data group, colour or monochrome.
    const QVXChartStyleList& StyleList(int graphType, int group, bool monochrome) const;

    // Pieces of the build, also used by tests.
    static int GetSeriesSet(int slot, int32_t pfDataType, bool percent, bool dateSpacing);
    static int SetOf(int block, int kind, int slot) { return 15 * block + 5 * kind + slot; }
    void ComputeVisitPositions();
    void FormatVisitLabels();
    void ClearSeries();
    void SetSeriesPositions(int slot);
    void SetRecentPositions();
    static void ComputeMeanAndSD(const std::vector<double>& values, double& mean, double& sd);
    void ComputeAxisRanges(int slot);
    void CompactSeries(int slot);

private:
    void InitChart();
    void LoadLabels();
    void BuildStyleLists();

    // [graph type 0..2][group 0..1][colour 0, monochrome 1]
    std::array<std::array<std::array<QVXChartStyleList, 2>, 2>, 3> m_styleLists;
};
