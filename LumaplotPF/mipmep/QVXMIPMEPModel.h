#pragma once

#include "QVXEffortGraphModel.h"
#include "QVXMIPMEPChartData.h"
#include "QVXMIPMEPEffortsCollection.h"
#include "QVXMIPMEPProperties.h"

#include <cstdint>
#include <string>

class IQVXExCalc;

struct QVXMIPMEPTrace
{
    template <class Effort> static auto& Of(Effort& effort) { return effort.GetMIPMEPSourceData(); }
};

// The respiratory-pressure efforts a graph holds, the patient's predicted
// pressures and normal values, and the chart data built from them. A host
// pushes efforts (AddEffort2, AddEffort) or the graph pulls the visit's
// efforts and predicted row from the calculation server (LoadFromServer).
class QVXMIPMEPModel : public QVXEffortGraphModel<QVXMIPMEPEffort, QVXMIPMEPEffortsCollection, QVXMIPMEPTrace>
{
public:
    static constexpr int MaxEfforts = QVXMIPMEPChartData::EffortSlots;
    // Styles of each data group (more than either graph type needs).
    static constexpr int StyleCount = 24;

    QVXMIPMEPModel();

    bool LoadFromServer(IQVXExCalc& server) override;

    // Stores both pressures (cmH2O), which widen the automatic pressure
    // axis; draws them only when neither is 0.
    void AddPredictedData(double mip, double mep);
    double PredictedMIP() const { return m_predictedMIP; }
    double PredictedMEP() const { return m_predictedMEP; }
    // Stores the patient's sex and age; SetSexAndAge also chooses the normal values.
    void SetAgeAndSex(float age, int16_t sex);
    void SetSexAndAge(int16_t sex, float age);
    float Age() const { return m_age; }
    int16_t Sex() const { return m_sex; }
    int NormalGroup() const { return m_normalGroup; }

    QVXMIPMEPChartData& ChartData() { return m_chartData; }
    const QVXMIPMEPChartData& ChartData() const { return m_chartData; }

    QVXMIPMEPProperties properties;
    QVXMIPMEPLiveState live;

protected:
    bool KeepsRefusedColor() const override { return true; }
    void HideAllSets() override { m_chartData.HideEffortSets(); }
    std::string EffortLabel(const QVXMIPMEPEffort& effort) const override;
    bool LoadEffort(int i, const QVXMIPMEPEffort& effort) override;

private:
    QVXMIPMEPChartData m_chartData;
    double m_predictedMIP = 0.0;
    double m_predictedMEP = 0.0;
    float m_age = 0.0f;
    int16_t m_sex = 0;
    int m_normalGroup = QVXMIPMEPChartData::NoNormalGroup;
};
