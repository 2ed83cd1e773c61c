#pragma once

#include "QVXPFEffort.h"
#include "QVXStrapSourceData.h"

// Carries a copy of a strap trace to the strap graph: never calculated,
// never stored, no variables of its own.
class QVXStrapGraphEffort : public QVXPFEffort
{
public:
    QVXStrapGraphEffort();
    QVXStrapGraphEffort(const QVXStrapGraphEffort& other) = default;
    QVXStrapGraphEffort& operator=(const QVXStrapGraphEffort& other) = default;
    ~QVXStrapGraphEffort() override = default;

    // The base, then the trace.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Every id reads 0.0 and setting one is accepted and ignored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The strap screens select without a flag index.
    using QVXPFEffort::IsSelected;
    using QVXPFEffort::SetSelected;
    virtual bool IsSelected() const;
    virtual void SetSelected(bool selected);

    // Takes its own copy: later points of the given trace do not appear.
    void SetSourceData(const QVXStrapSourceData& sourceData) { m_sourceData = sourceData; }
    QVXStrapSourceData& GetStrapSourceData() { return m_sourceData; }
    const QVXStrapSourceData& GetStrapSourceData() const { return m_sourceData; }

private:
    QVXStrapSourceData m_sourceData;
};
