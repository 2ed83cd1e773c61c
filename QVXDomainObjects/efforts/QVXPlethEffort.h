#pragma once

#include "QVXPFEffort.h"
#include "QVXPlethClosedSourceData.h"
#include "QVXPlethOpenSourceData.h"
#include "QVXSVCSourceData.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One body-plethysmography effort: breathing against the closed shutter,
// panting with it open and a slow vital-capacity manoeuvre, the lines
// fitted through the shutter loops and the volumes and resistances derived
// from them.
class QVXPlethEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their PlethData columns; the three
    // slow-vital-capacity copies keep the SVC test's names and are not
    // stored.
    enum VariableId : int32_t
    {
        VPant = 74,
        TGVPleth = 75,
        RVPleth = 76,
        TLCPleth = 77,
        RVTLCPl = 78,
        TrappGas = 79,
        Raw = 80,
        Gaw = 81,
        sGaw = 82,
        sRaw = 83,
        RawInspiratory = 84,
        RawExpiratory = 85,
        VPantFreq = 86,
        SwitchInError = 87,
        VCSVC = 52,
        ICSVC = 53,
        ERVSVC = 54,
        // The manual fit lines, which the user may move in the graph.
        PlethClosedOffset = 300,
        PlethClosedSlope = 301,
        PlethOpenOffset = 302,
        PlethOpenSlope = 303,
        PlethOpenIOffset = 304,
        PlethOpenISlope = 305,
        PlethOpenEOffset = 306,
        PlethOpenESlope = 307,
    };

    // Selection flags besides the effort's own (index 0).
    static constexpr int RAWFlag = 1;
    static constexpr int TGVFlag = 2;

    // Outcome of Calculate.
    static constexpr int32_t CALCULATED = 0;
    static constexpr int32_t OPEN_SHUTTER_FAILED = 1;
    static constexpr int32_t CLOSED_SHUTTER_FAILED = 2;

    // One pressure cycle of the closed-shutter trace and the line fitted
    // through it; the display line is the fitted slope through the origin,
    // or nothing for a cycle that was not accepted.
    struct ClosedSegment
    {
        int32_t start = 0;
        int32_t end = 0;
        double slope = 0.0;
        double intercept = 0.0;
        double displaySlope = 0.0;
        double displayOffset = 0.0;
        bool valid = false;
    };
    static constexpr int MAX_CLOSED_SEGMENTS = 5;

    QVXPlethEffort();
    QVXPlethEffort(const QVXPlethEffort& other) = default;
    QVXPlethEffort& operator=(const QVXPlethEffort& other) = default;
    ~QVXPlethEffort() override = default;

    // The base, test type pleth, source type 1, the three traces cleared,
    // both flags clear, every value and both sets of fit lines 0.0. The ATS
    // codes keep their text.
    void Clear() override;

    // Index 0 is the effort's own selection, 1 the resistance (RAW) flag,
    // 2 the thoracic-gas-volume (TGV) flag; any other index is reported and
    // reads as not selected.
    bool IsSelected(int flagIndex) const override;
    // Index 0 selects the effort whatever the value. Any other index sets
    // its flag (an unknown one is reported), and the effort is then selected
    // exactly when the RAW flag, the TGV flag or its RpLp flag is set.
    void SetSelected(bool selected, int flagIndex) override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // Thoracic gas volume (Boyle's law on the closed-shutter line, with the
    // switch-in correction), the resistances and conductances from the
    // manual lines; then the cross-test step. A predicted row is left alone;
    // a manually entered effort only runs the cross-test step.
    void ComputeVariables(QVXVisit* visit) override;
    // RV and TLC from the thoracic gas volume and the SVC effort's volumes,
    // trapped gas against the washout FRC, then RV/TLC. A manually entered
    // effort only gets its RV/TLC again.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // IC, ERV and VC of the matching SVC effort, 0.0 without one.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // Fits the lines through the shutter loops into both line sets and sets
    // the panting frequency, the ATS codes and the calculation status. It
    // computes no result, and analyses manually entered efforts too.
    void Calculate(QVXVisit* visit) override;

    // Middle of the box-pressure range of the panting cycles the analysis
    // reads: the open lines are flow = -(slope * (box - middle) + offset).
    // 0 when the trace has no such cycle.
    static double OpenLineMiddle(const QVXPlethOpenSourceData& trace);

    // From another effort: both line sets and the three traces.
    void CopyFitsAndSourceData(const QVXPlethEffort& other);
    // The three traces cleared and both line sets 0.0.
    void ClearFitsAndSourceData();

    QVXPlethClosedSourceData& GetPlethClosedSourceData() { return m_closedSourceData; }
    const QVXPlethClosedSourceData& GetPlethClosedSourceData() const { return m_closedSourceData; }
    QVXPlethOpenSourceData& GetPlethOpenSourceData() { return m_openSourceData; }
    const QVXPlethOpenSourceData& GetPlethOpenSourceData() const { return m_openSourceData; }
    QVXSVCSourceData& GetPlethSVCSourceData() { return m_SVCSourceData; }
    const QVXSVCSourceData& GetPlethSVCSourceData() const { return m_SVCSourceData; }

    // Of the last Calculate on this object; copies start at CALCULATED.
    int32_t GetCalculationStatus() const { return m_analysis.status; }
    const std::array<ClosedSegment, MAX_CLOSED_SEGMENTS>& GetClosedSegments() const
    {
        return m_analysis.closedSegments;
    }

    int32_t GetPlethSourceType() const { return m_sourceType; }
    void SetPlethSourceType(int32_t sourceType) { m_sourceType = sourceType; }
    // Acceptability code characters of the shutter-loop analysis.
    const std::string& GetPlethATSCodes() const { return m_atsCodes; }
    void SetPlethATSCodes(const std::string& codes) { m_atsCodes = codes; }
    double GetExternalResistance() const { return m_externalResistance; }
    void SetExternalResistance(double resistance) { m_externalResistance = resistance; }
    double GetBoxVolume() const { return m_boxVolume; }
    void SetBoxVolume(double boxVolume) { m_boxVolume = boxVolume; }

    // The fit lines as the analysis last fitted them; every result is
    // computed from the manual set.
    double GetPlethAutoClosedOffset() const { return m_autoFitLines[ClosedOffset]; }
    void SetPlethAutoClosedOffset(double value) { m_autoFitLines[ClosedOffset] = value; }
    double GetPlethAutoClosedSlope() const { return m_autoFitLines[ClosedSlope]; }
    void SetPlethAutoClosedSlope(double value) { m_autoFitLines[ClosedSlope] = value; }
    double GetPlethAutoOpenOffset() const { return m_autoFitLines[OpenOffset]; }
    void SetPlethAutoOpenOffset(double value) { m_autoFitLines[OpenOffset] = value; }
    double GetPlethAutoOpenSlope() const { return m_autoFitLines[OpenSlope]; }
    void SetPlethAutoOpenSlope(double value) { m_autoFitLines[OpenSlope] = value; }
    double GetPlethAutoOpenIOffset() const { return m_autoFitLines[OpenIOffset]; }
    void SetPlethAutoOpenIOffset(double value) { m_autoFitLines[OpenIOffset] = value; }
    double GetPlethAutoOpenISlope() const { return m_autoFitLines[OpenISlope]; }
    void SetPlethAutoOpenISlope(double value) { m_autoFitLines[OpenISlope] = value; }
    double GetPlethAutoOpenEOffset() const { return m_autoFitLines[OpenEOffset]; }
    void SetPlethAutoOpenEOffset(double value) { m_autoFitLines[OpenEOffset] = value; }
    double GetPlethAutoOpenESlope() const { return m_autoFitLines[OpenESlope]; }
    void SetPlethAutoOpenESlope(double value) { m_autoFitLines[OpenESlope] = value; }

private:
    // Offsets and slopes of the four lines, in the order of their ids.
    enum FitLineValue : size_t
    {
        ClosedOffset,
        ClosedSlope,
        OpenOffset,
        OpenSlope,
        OpenIOffset,
        OpenISlope,
        OpenEOffset,
        OpenESlope,
        FitLineValueCount
    };
    static constexpr size_t ResultCount = VPantFreq - VPant + 1;

    // What the last Calculate left behind; it belongs to this object and is
    // neither copied nor stored.
    struct AnalysisState
    {
        int32_t status = CALCULATED;
        std::array<ClosedSegment, MAX_CLOSED_SEGMENTS> closedSegments{};

        AnalysisState() = default;
        AnalysisState(const AnalysisState&) {}
        AnalysisState& operator=(const AnalysisState&) { return *this; }
    };
    struct Loop;
    // The last cycles of the open-shutter trace, each in time order.
    static std::vector<Loop> CutLastLoops(const std::vector<double>& flow, const std::vector<double>& box);

    bool AnalyseOpenShutter();
    bool AnalyseClosedShutter(bool withOpenShutter);
    // The open-shutter lines of one loop into the manual set.
    void FitLoop(const Loop& loop);
    double& Result(int variableId) { return m_results[static_cast<size_t>(variableId - VPant)]; }
    double Result(int variableId) const { return m_results[static_cast<size_t>(variableId - VPant)]; }
    double ResistanceOf(int variableId, double openSlope) const;

    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    QVXPlethClosedSourceData m_closedSourceData;
    QVXPlethOpenSourceData m_openSourceData;
    QVXSVCSourceData m_SVCSourceData;
    int32_t m_sourceType = 1;
    bool m_rawSelected = false;
    bool m_tgvSelected = false;
    // VPant to VPantFreq, in the order of their ids.
    std::array<double, ResultCount> m_results{};
    std::array<double, FitLineValueCount> m_manualFitLines{};
    double m_externalResistance = 0.0;
    double m_boxVolume = 0.0;
    std::array<double, FitLineValueCount> m_autoFitLines{};
    double m_switchInErrorMl = 0.0;
    std::string m_atsCodes;
    double m_inspiratoryCapacity = 0.0;
    double m_expiratoryReserveVolume = 0.0;
    double m_vitalCapacity = 0.0;
    AnalysisState m_analysis;
};
