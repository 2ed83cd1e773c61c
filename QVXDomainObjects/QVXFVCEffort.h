#pragma once

#include "QVXPFEffort.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// One forced-vital-capacity manoeuvre of the spirometry test: a forced
// expiration and the inspiration that closes the flow-volume loop, with the
// acceptability codes and the spirometric values derived from them.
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

    // The base, test type FVC, no codes, every variable 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    // Also takes the slow-vital-capacity ERV id, which it ignores quietly.
    void SetVariable(int variableId, double value) override;

    // The FVC members of another effort (codes and variables), leaving the
    // base fields as they are; best-of efforts are built with it.
    void Copy(const QVXFVCEffort& other);

    // Acceptability codes, one character per finding.
    const std::string& GetFVLATSCodes() const { return m_atsCodes; }
    void SetFVLATSCodes(const std::string& codes) { m_atsCodes = codes; }

    // Options that steer the calculations, one value for the whole program.
    // Flows at volumes of later stages use the reference volumes of the
    // visit's kind-2 effort; off until start-up turns it on.
    static void SetUseBestFVCForFlows(bool on);
    static bool GetUseBestFVCForFlows();
    // The calculation selects or deselects the effort by its codes; off.
    static void SetATSAcceptabilityCheck(bool on);
    // The calculation also evaluates the extra codes; off.
    static void SetATSExtraCheck(bool on);
    // The new code set rather than the old one; on.
    static void SetUseNewATSCodes(bool on);

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    std::string m_atsCodes;
    // In the order of the variable ids above.
    std::array<double, VariableCount> m_variables{};

    static bool s_useBestFVCForFlows;
    static bool s_atsAcceptabilityCheck;
    static bool s_atsExtraCheck;
    static bool s_useNewATSCodes;
};
