#pragma once

#include "QVXPFEffort.h"
#include "QVXStrapSourceData.h"

#include <string>

// One effort of the strap airway-resistance test: airway resistance and
// conductance from panting against the shutter, the panting frequency, and
// the quality codes of the calculations.
class QVXStrapRawEffort : public QVXPFEffort
{
public:
    QVXStrapRawEffort();
    QVXStrapRawEffort(const QVXStrapRawEffort& other) = default;
    QVXStrapRawEffort& operator=(const QVXStrapRawEffort& other) = default;
    ~QVXStrapRawEffort() override = default;

    // Every value 0, no codes, test type StrapRaw.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the strap raw ids; any other is reported, reads 0.0 and is not
    // stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The strap screens select without a flag index.
    using QVXPFEffort::IsSelected;
    using QVXPFEffort::SetSelected;
    virtual bool IsSelected() const;
    virtual void SetSelected(bool selected);

    // The recorded trace with its shutter marks.
    QVXStrapSourceData& GetStrapSourceData() { return m_sourceData; }
    const QVXStrapSourceData& GetStrapSourceData() const { return m_sourceData; }

    // One character per finding of each calculation, appended in turn; not
    // stored.
    const std::string& GetErrorCodes() const { return m_values.ErrorCodes; }

private:
    // Everything Clear resets.
    struct Values
    {
        double Raw = 0.0;
        double Gaw = 0.0;
        double sRaw = 0.0;
        double sGaw = 0.0;
        double PantFreqRawStrap = 0.0;
        std::string ErrorCodes;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXStrapSourceData m_sourceData;
    Values m_values;
};
