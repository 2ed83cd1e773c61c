#pragma once

#include "QVXChartData.h"
#include "QVXGraphModel.h"
#include "QVXOleDateTime.h"
#include "QVXTrendEffortsCollection.h"
#include "QVXVariablesCollection.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// What the dose-response trend of a bronchial-provocation test draws: for
// up to four variables their points against time, cumulative dose units or
// dosage, absolute or in per cent of the baseline (pre) value, the pre,
// challenge and post points marked, the protocol's stage markers and the
// provocative dose where the variable crosses its PD level. The data of all
// six axis combinations are built at once, so changing axes only repaints.
//
// Sets of each variable's data (k = 3 x YAxisType + XAxisType):
//   k       every point         shown as symbols
//   6 + k   every point         joined by a line
//   12 + k  the pre point, 18 + k the challenge point, 24 + k the post point
//   30..32  the stage markers at their time, CDUs and dosage (label places)
//   33, 34  each point's dosage and CDUs (for the provocative dose)
class QVXBRPTrendModel : public QVXGraphModel
{
public:
    static constexpr int VariableSlots = 4;
    static constexpr int SetCount = 35;
    static constexpr int PointCount = 150;
    static constexpr int MaxStageMarkers = 20;
    static constexpr int PreSets = 12;
    static constexpr int ChlgSets = 18;
    static constexpr int PostSets = 24;
    static constexpr int MarkerTimeSet = 30;
    static constexpr int MarkerCDUSet = 31;
    static constexpr int MarkerDosageSet = 32;
    static constexpr int DosageSet = 33;
    static constexpr int CDUSet = 34;
    // Where a zero dose stands on a logarithmic axis.
    static constexpr double MinimumDose = 0.011;
    // Results of AddEffort and AddStageMarker.
    static constexpr int32_t Added = 0;
    static constexpr int32_t Full = -1;
    static constexpr int32_t ZeroValue = -2;
    static constexpr int32_t SameTime = -3;

    enum XAxis : int16_t
    {
        XTime = 0,
        XCDU = 1,
        XDosage = 2,
    };
    enum YAxis : int16_t
    {
        YAbsolute = 0,
        YPercentBaseline = 1,
    };

    struct STAGE_MARKER_DATA
    {
        QString name;
        QVXOleDateTime time;
        double CDUs = 0.0;
        double dosage = 0.0;
    };

    struct Properties
    {
        int16_t YAxisType = YAbsolute;
        int16_t XAxisType = XTime;
        int16_t XTimeLabelsEvery = 5;
        int16_t YPercentLabelsEvery = 0;
        bool ShowPointSymbols = true;
        bool ShowStageMarkers = false;
        bool XTimeGrid = false;
        bool YPercentGrid = false;
        bool YAbsoluteGrid = false;
        bool XCDUGrid = false;
        float TargetAspectRatio = 2.0f;
        bool ConnectThePoints = true;
        bool ShowLegend = false;
        bool SuppressScale = false;
        bool AllFilter = true;
        int32_t Variable1 = 0;
        int32_t Variable2 = 0;
        int32_t Variable3 = 0;
        int32_t Variable4 = 0;
        bool XDosageGrid = false;
        bool DosageIsLog = true;
        int16_t FontSize = 6;
    };

    QVXBRPTrendModel();

    Properties properties;
    int32_t Variable(int slot) const;
    // Number of non-zero variable ids.
    int SelectedVariableCount() const;
    // 3 x YAxisType + XAxisType.
    int CurrentKind() const;
    bool LogarithmicX() const;

    // A point; Added, Full at 150 points, ZeroValue for a value of exactly 0.
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode, double CDUs, int32_t variableNumber,
                      double variableValue, double dosage);
    // A marker in time order; Added, Full at 20, SameTime when one has that time.
    int32_t AddStageMarker(const QVXOleDateTime& time, const QString& name, double CDUs, double dosage);
    void ClearStageMarkers() { StageMarkers.clear(); }

    // Builds every data set from the points and markers; false without a variable.
    bool BuildData();
    // The data range of the shown kind: axis 1 is Y, any other X.
    double GetAxisMax(int slot, int axis) const;
    double GetAxisMin(int slot, int axis) const;
    // The threshold of the slot's PD level (0.0 when none) and, where the
    // points cross it, the provocative dose in Sensitivity (CDUs) and PC
    // (dosage); places the marker lines and the PD label.
    double ComputePD(int slot, double xMax);
    // Hides every set of the slot, then shows those of the current kind.
    void ShowSetsForAxes(int slot);
    // Stage markers and four variables of a made-up challenge, as a form designer sees them.
    void LoadSampleData();
    // Axis, header, legend and text fonts of FontSize.
    void ApplyFontSize();

    QVXTrendEffortsCollection Efforts;
    std::vector<STAGE_MARKER_DATA> StageMarkers;
    QVXVariablesCollection AllVariables;
    std::array<QVXChartDataPtr, VariableSlots> VariableData;
    std::array<int, VariableSlots> PDLevel{};
    std::array<QString, VariableSlots> VariableUnits;
    std::array<QString, VariableSlots> VariableNames;
    std::array<int, VariableSlots> VariableGraphDecimals{};
    std::array<int, VariableSlots> EffortCount{};
    std::array<double, VariableSlots> BaselineValue{};
    std::array<int, VariableSlots> PreIndex{};
    std::array<int, VariableSlots> ChlgIndex{};
    std::array<int, VariableSlots> PostIndex{};
    double Sensitivity = 0.0;
    double PC = 0.0;
    bool SampleMode = true;
    int MarkerCount = 0;
    double MinimumCDU = MinimumDose;
    double MinimumDosage = MinimumDose;
    double HoleValue = QVXChartData::DEFAULT_HOLE;
    int PDLabel = 0;
    std::array<int, MaxStageMarkers> MarkerLabels{};

private:
    void InitChart();
    void SetupDataStyles();
    void HidePD();
};
