#pragma once

#include "QVXMVVSourceData.h"
#include "QVXPFEffort.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// One maximal-voluntary-ventilation recording: about twelve seconds of
// breathing as deeply and as fast as possible.
class QVXMVVEffort : public QVXPFEffort
{
public:
    // Variable ids, named after their MVVData columns.
    enum VariableId : int32_t
    {
        MVV = 48,
        RRMVV = 49,
        TVMVV = 50,
    };

    QVXMVVEffort();
    QVXMVVEffort(const QVXMVVEffort& other) = default;
    QVXMVVEffort& operator=(const QVXMVVEffort& other) = default;
    ~QVXMVVEffort() override = default;

    // Quality codes that Calculate appends to the code string.
    static constexpr char CODE_RATIO_BELOW_LIMIT = '0'; // MVV12/MVV6 below 0.8
    static constexpr char CODE_SHORT_MANEUVER = '1';    // manoeuvre shorter than 6 s

    // The base, the source data, no codes, test type MVV, the three values
    // 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // The ventilation, breathing rate and tidal volume from the trace, by
    // the whole-trace method or, with the switch on, the window method;
    // values that cannot be computed keep what they held. Codes accumulate
    // until Clear. A manually entered effort is refused and keeps its
    // values. The visit is not used.
    void Calculate(QVXVisit* visit) override;

    // The traces the values come from.
    QVXMVVSourceData& GetMVVSourceData() { return m_sourceData; }
    const QVXMVVSourceData& GetMVVSourceData() const { return m_sourceData; }
    // One character per quality code found by Calculate; not stored.
    const std::string& GetCodeString() const { return m_codeString; }

    // Off: the whole-trace method; on: the window method. One switch for
    // the whole program, off until the MVV test screen turns it on.
    static void SetCalcMethod(bool windowMethod);

private:
    void CalculateWholeTrace();
    void CalculateWindows();

    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    std::string m_codeString;
    QVXMVVSourceData m_sourceData;
    double m_maximalVoluntaryVentilation = 0.0;
    double m_breathingRate = 0.0;
    double m_tidalVolume = 0.0;

    static std::atomic<bool> s_windowMethod;
};
