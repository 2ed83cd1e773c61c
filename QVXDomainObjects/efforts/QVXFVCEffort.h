#pragma once

#include "QVXFVLExpiratorySourceData.h"
#include "QVXFVLInspiratorySourceData.h"
#include "QVXFVLTidalSourceData.h"
#include "QVXPFEffort.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// One forced-vital-capacity manoeuvre of the spirometry test: a forced
// expiration and the inspiration that closes the flow-volume loop, usually
// after some tidal breaths, with the acceptability codes and the
// spirometric values derived from them.
//
// Litres, litres per second (PEF litres per minute), seconds and percent.
// On all three traces expiration raises the volume and inspiration lowers
// it. The calculations read the traces the way they were sampled: a value
// "at" a time is the one of the first sample at or after it, and only the
// flows and times at fractions of a volume are interpolated.
class QVXFVCEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their FVLData columns. VCSVC, ICSVC, TLC and
    // RV are copies of other tests' values and are not stored.
    enum VariableId : int32_t
    {
        FVC = 2,
        FEV05 = 3,
        FEV1 = 4,
        FEV2 = 5,
        FEV3 = 6,
        FEV6 = 7,
        FEV7 = 44,
        FEV10 = 45,
        FEV05FVC = 8,
        FEV1FVC = 9,
        FEV2FVC = 10,
        FEV3FVC = 11,
        FEV6FVC = 12,
        FEV05FEV6 = 241,
        FEV1FEV6 = 69,
        FEV2FEV6 = 242,
        FEV3FEV6 = 243,
        FEFMax = 23,
        PEF = 55,
        FEFMaxFVC = 70,
        FEFMaxFEV6 = 244,
        ToFEFMax = 40,
        VolExtrap = 41,
        ExpTime = 27,
        FEF10 = 13,
        FEF25 = 14,
        FEF40 = 15,
        FEF50 = 16,
        FEF60 = 17,
        FEF70 = 18,
        FEF75 = 19,
        FEF80 = 20,
        FEF85 = 21,
        FEF90 = 22,
        FEF50FVC = 293,
        FEF75FVC = 294,
        FEF2575 = 24,
        FEF7585 = 25,
        FET2575 = 28,
        FEF2001200 = 26,
        FIVC = 29,
        FIV1 = 30,
        FIV1FIVC = 31,
        FIFMax = 36,
        FIF25 = 32,
        FIF50 = 33,
        FIF75 = 34,
        FIF2575 = 35,
        FEF50FIF50 = 37,
        MP30 = 68,
        VMax60 = 71,
        VMax70 = 72,
        VMax80 = 73,
        FEV1SVC = 204,
        VCSVC = 52,
        ICSVC = 53,
        TLC = 62,
        RV = 61,
        MMET = 42,
        FVCMeanTr = 43,
        PAlvPeak = 205,
        VolPAlvPk = 206,
    };
    static constexpr size_t VariableCount = 62;

    QVXFVCEffort();
    // Both copy the base, then the effort's own members (Copy).
    QVXFVCEffort(const QVXFVCEffort& other);
    QVXFVCEffort& operator=(const QVXFVCEffort& other);
    ~QVXFVCEffort() override = default;

    // The base, test type FVC, no codes, the three traces emptied with
    // their channels declared again, every variable 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    // Also takes the slow-vital-capacity ERV id, which it ignores quietly.
    void SetVariable(int variableId, double value) override;

    // The values of the traces after a manoeuvre, ending with the
    // acceptability codes and the selection they decide. A manually entered
    // effort is refused (reported) and keeps everything. A trace of 4 points
    // or fewer is skipped; a forced vital capacity (or an inspiratory one)
    // below 0.25 L ends the calculation there, leaving codes and selection.
    void Calculate(QVXVisit* visit) override;
    // The ratios of the values already held; a ratio whose denominator is
    // not usable keeps its value. The visit is not needed.
    void ComputeVariables(QVXVisit* visit) override;
    // The flows at fractions of a reference FVC and FIVC: the effort's own,
    // or for efforts of stage 2 and later, while the program uses the best
    // FVC for flows, those of the visit's Pre effort. Runs when forced or in
    // that case only; never for a manual effort.
    void ComputeFlowsAtVolumes(bool force, QVXVisit* visit) override;
    // Copies VC and IC of the matching slow-vital-capacity effort and TLC
    // and RV of the first volume test that has them (plethysmography,
    // washout, diffusion, single-breath nitrogen); 0.0 where none matches.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // The look-up, then the flows at fractions of TLC above the smallest
    // volume and FEV1 as a share of VC; marks the effort modified.
    void ComputeCrossTestVariables(QVXVisit* visit) override;

    // y1 + (x - x1) / (x2 - x1) x (y2 - y1) for x strictly between x1 and
    // x2 (either may be the larger); y1 at or beyond x1, y2 at or beyond x2,
    // and y1 when the two lie closer than 0.0001.
    static double Interpolate(double x, double x1, double x2, double y1, double y2);
    // The volume out at the first sample at or after timeZero + seconds; the
    // FVC when the trace ends before that, 0.0 for an empty trace.
    double GetExpiredVolumeAt(double timeZero, double seconds) const;
    // The same on the inspiratory trace, with FIVC when it ends first.
    double GetInspiredVolumeAt(double timeZero, double seconds) const;
    // The flow, interpolated in volume, when the fraction of the reference
    // volume is out; index is the first sample that reaches it (-1 when
    // none) and time the interpolated time. 0.0, time untouched, when no
    // sample after the first reaches it.
    double GetExpiratoryFlowAtFraction(double fraction, int16_t& index, double& time,
                                       double referenceVolume) const;
    // The same when the fraction is in, as a positive flow.
    double GetInspiratoryFlowAtFraction(double fraction, int16_t& index, double& time,
                                        double referenceVolume) const;
    // The interpolated time at which the volume is out; 0.0 when no sample
    // after the first reaches it.
    double GetTimeAtExpiredVolume(double volume, int16_t& index) const;

    // The FVC members of another effort (codes, traces and variables),
    // leaving the base fields as they are; best-of efforts are built with it.
    void Copy(const QVXFVCEffort& other);

    // The acceptability codes as written, one character per finding
    // (column FVLATSCodes).
    const std::string& GetFVLATSCodes() const { return m_atsCodes; }
    void SetFVLATSCodes(const std::string& codes) { m_atsCodes = codes; }
    // The codes of the code set in use, in its order: the new set "1", "2",
    // "3", "4", "A", "B", "z", "m"; the old set "5" or else "6", then the
    // first of "a", "b", "c", "d", "f".
    std::string GetATSAcceptabilityCodes() const;
    // The codes of the given code set, whichever set the program uses now.
    std::string GetATSAcceptabilityCodes(bool newCodeSet) const;
    // The same filter, written into codes.
    void GetATSRepeatabilityCodes(std::string& codes) const;

    // The traces of the manoeuvre (columns FVLInspiratorySourceData,
    // FVLExpiratorySourceData, FVLTidalSourceData).
    QVXFVLInspiratorySourceData& GetFVLInspiratorySourceData() { return m_inspiratory; }
    const QVXFVLInspiratorySourceData& GetFVLInspiratorySourceData() const { return m_inspiratory; }
    void SetFVLInspiratorySourceData(const QVXFVLInspiratorySourceData& trace) { m_inspiratory = trace; }
    QVXFVLExpiratorySourceData& GetFVLExpiratorySourceData() { return m_expiratory; }
    const QVXFVLExpiratorySourceData& GetFVLExpiratorySourceData() const { return m_expiratory; }
    void SetFVLExpiratorySourceData(const QVXFVLExpiratorySourceData& trace) { m_expiratory = trace; }
    QVXFVLTidalSourceData& GetFVLTidalSourceData() { return m_tidal; }
    const QVXFVLTidalSourceData& GetFVLTidalSourceData() const { return m_tidal; }
    void SetFVLTidalSourceData(const QVXFVLTidalSourceData& trace) { m_tidal = trace; }

    // Options that steer the calculations, one value for the whole program
    // (every part of a program calculates with them).
    // Flows at volumes of later stages use the reference volumes of the
    // visit's kind-2 effort; off until start-up turns it on.
    static void SetUseBestFVCForFlows(bool on);
    static bool GetUseBestFVCForFlows();
    // The calculation selects an acceptable effort and deselects the
    // others; while off it deselects every effort it finishes. Off.
    static void SetATSAcceptabilityCheck(bool on);
    // The calculation also evaluates "5" and "6" and selects by the code set
    // in use; off.
    static void SetATSExtraCheck(bool on);
    // The new code set rather than the old one; on.
    static void SetUseNewATSCodes(bool on);
    static bool GetUseNewATSCodes();

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }
    // The value of one of the ids above.
    double& Value(VariableId id) { return *FindVariable(id); }
    double Value(VariableId id) const { return *FindVariable(id); }

    // The steps of Calculate; false ends the calculation.
    bool CalculateExpiration();
    bool CalculateInspiration();
    void CalculateMP30();
    void EvaluateAcceptability(const QVXVisit* visit);
    // The ratios of the FVC step of the calculation and of ComputeVariables.
    void ComputeFVCRatios();

    std::string m_atsCodes;
    QVXFVLInspiratorySourceData m_inspiratory;
    QVXFVLExpiratorySourceData m_expiratory;
    QVXFVLTidalSourceData m_tidal;
    // In the order of the variable ids above.
    std::array<double, VariableCount> m_variables{};

    static std::atomic<bool> s_useBestFVCForFlows;
    static std::atomic<bool> s_atsAcceptabilityCheck;
    static std::atomic<bool> s_atsExtraCheck;
    static std::atomic<bool> s_useNewATSCodes;
};
