#pragma once

#include "QVXFRCSourceData.h"
#include "QVXPFEffort.h"
#include "QVXSVCSourceData.h"

#include <cstdint>
#include <string>
#include <utility>

// One nitrogen washout with the slow vital-capacity manoeuvre recorded with
// it: the washout lung volumes, the clearance index and the quality codes.
class QVXFRCEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their FRCData columns; the last four are
    // copies of other tests' values and keep those tests' names.
    enum VariableId : int32_t
    {
        ClearIndex = 67,
        FinalN2 = 66,
        FRCN2 = 60,
        RVN2 = 61,
        RVTLCN2 = 63,
        TLCN2 = 62,
        VDanN2 = 64,
        WashTime = 65,
        SwitchInError = 245,
        ICSVC = 53,
        ERVSVC = 54,
        VCSVC = 52,
        TrappGas = 79,
    };

    QVXFRCEffort();
    QVXFRCEffort(const QVXFRCEffort& other) = default;
    QVXFRCEffort& operator=(const QVXFRCEffort& other) = default;
    ~QVXFRCEffort() override = default;

    // The base, both source data, test type FRC, no codes, dead space and
    // every variable 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    // A new anatomic dead space (64) is taken as measured, before the
    // external dead space comes off it.
    void SetVariable(int variableId, double value) override;

    // FRC by washout (volume, water vapour, washout fraction, switch-in
    // and external dead space) and the clearance index. Manually entered
    // efforts keep theirs.
    void ComputeVariables(QVXVisit* visit) override;
    // RV, TLC and RV/TLC from the FRC and the SVC effort's volumes; a
    // manually entered effort only gets its RV/TLC again.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // IC, ERV and VC of the matching SVC effort; trapped gas of the matching
    // pleth effort, for a best-of effort only.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // Washout time, final N2, quality codes, the automatic selection and the
    // anatomic dead space net of the external one. The net dead space is
    // always taken from the measured one, so a second run changes nothing.
    // A manually entered effort is refused and keeps its values.
    void Calculate(QVXVisit* visit) override;

    QVXFRCSourceData& GetFRCSourceData() { return m_FRCSourceData; }
    const QVXFRCSourceData& GetFRCSourceData() const { return m_FRCSourceData; }
    // The slow vital-capacity manoeuvre recorded with the washout.
    QVXSVCSourceData& GetSVCSourceData() { return m_SVCSourceData; }
    const QVXSVCSourceData& GetSVCSourceData() const { return m_SVCSourceData; }

    // Quality codes of the washout, one character each.
    const std::string& GetFRCATSCodes() const { return m_atsCodes; }
    void SetFRCATSCodes(const std::string& codes) { m_atsCodes = codes; }
    // Dead space of mouthpiece and filter, in millilitres.
    double GetExternalDeadspace() const { return m_externalDeadSpaceMl; }
    void SetExternalDeadspace(double deadSpaceMl) { m_externalDeadSpaceMl = deadSpaceMl; }
    // The anatomic dead space before the external one came off, so that a
    // stored and reloaded effort nets it only once.
    double GetMeasuredDeadSpace() const
    {
        return m_deadSpaceIsNet ? m_measuredDeadSpace : m_anatomicDeadSpace;
    }
    void SetMeasuredDeadSpace(double deadSpace)
    {
        m_measuredDeadSpace = deadSpace;
        m_deadSpaceIsNet = true;
    }

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    QVXFRCSourceData m_FRCSourceData;
    QVXSVCSourceData m_SVCSourceData;
    std::string m_atsCodes;
    double m_externalDeadSpaceMl = 0.0;
    double m_clearanceIndex = 0.0;
    double m_finalN2 = 0.0;
    double m_functionalResidualCapacity = 0.0;
    double m_residualVolume = 0.0;
    double m_residualVolumeOfTLC = 0.0;
    double m_totalLungCapacity = 0.0;
    double m_anatomicDeadSpace = 0.0;
    double m_washTimeMinutes = 0.0;
    double m_switchInErrorMl = 0.0;
    double m_inspiratoryCapacity = 0.0;
    double m_expiratoryReserveVolume = 0.0;
    double m_vitalCapacity = 0.0;
    double m_trappedGas = 0.0;
    // The anatomic dead space as measured, kept once Calculate has taken the
    // external dead space off variable 64.
    double m_measuredDeadSpace = 0.0;
    bool m_deadSpaceIsNet = false;
};
