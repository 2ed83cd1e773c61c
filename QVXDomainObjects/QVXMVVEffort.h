#pragma once

#include "QVXPFEffort.h"

#include <cstdint>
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

    // The base, test type MVV, the three values 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // Off: the whole-trace method; on: the window method. One switch for
    // the whole program, off until the MVV test screen turns it on.
    static void SetCalcMethod(bool windowMethod);

private:
    // Null for an id the test does not have.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    double m_maximalVoluntaryVentilation = 0.0;
    double m_breathingRate = 0.0;
    double m_tidalVolume = 0.0;

    static bool s_windowMethod;
};
