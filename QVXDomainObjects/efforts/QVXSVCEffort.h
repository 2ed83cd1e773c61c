#pragma once

#include "QVXPFEffort.h"
#include "QVXSVCSourceData.h"

#include <atomic>
#include <cstdint>
#include <utility>

// One slow-vital-capacity recording: quiet breathing, a maximal inspiration
// and a complete slow expiration, with the volumes derived from it.
class QVXSVCEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their SVCData columns.
    enum VariableId : int32_t
    {
        VCSVC = 52,
        ICSVC = 53,
        ERVSVC = 54,
    };

    QVXSVCEffort();
    QVXSVCEffort(const QVXSVCEffort& other) = default;
    QVXSVCEffort& operator=(const QVXSVCEffort& other) = default;
    ~QVXSVCEffort() override = default;

    // The base, the source data, every volume 0.0, source test type SVC,
    // test type SVC.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // The expiratory reserve volume from the vital and inspiratory
    // capacities. Predicted rows and manually entered efforts keep theirs.
    void ComputeVariables(QVXVisit* visit) override;
    // The volumes from the trace. With the automatic selection on, the
    // effort with the largest vital capacity among this one and the visit's
    // efforts of the stage now being tested becomes the selected one. A
    // manually entered effort is refused and keeps its values.
    void Calculate(QVXVisit* visit) override;

    // The trace the volumes come from.
    QVXSVCSourceData& GetSVCSourceData() { return m_sourceData; }
    const QVXSVCSourceData& GetSVCSourceData() const { return m_sourceData; }

    // The inspiratory capacity as the last calculation found it; a later
    // change of variable 53 leaves it alone.
    double GetAutoICSVC() const { return m_autoInspiratoryCapacity; }
    void SetAutoICSVC(double autoICSVC) { m_autoInspiratoryCapacity = autoICSVC; }
    // The test whose manoeuvre the trace comes from.
    int32_t GetSVCSourceTestType() const { return m_sourceTestType; }
    void SetSVCSourceTestType(int32_t sourceTestType) { m_sourceTestType = sourceTestType; }

    // The automatic selection of the largest vital capacity of a stage; one
    // switch for the whole program, off until a test screen turns it on.
    static void SetCalcOption(bool on);

private:
    void SelectLargestVitalCapacity(QVXVisit& visit);

    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    QVXSVCSourceData m_sourceData;
    double m_vitalCapacity = 0.0;
    double m_inspiratoryCapacity = 0.0;
    double m_expiratoryReserveVolume = 0.0;
    double m_autoInspiratoryCapacity = 0.0;
    int32_t m_sourceTestType = PF_TEST_TYPE_SVC;

    static std::atomic<bool> s_autoSelection;
};
