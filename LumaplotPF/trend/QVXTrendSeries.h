#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IQVXExCalc;
class QVXAvgType;
class QVXGXDerivedData;
class QVXPatient;
class QVXTrendModel;
class QVXVisit;

// Builds every series of the trend graph from the calculation server and
// its patient file: for each trended visit and each selected variable the
// value of the three effort kinds, the stage minimum and maximum, the per
// cent of predicted, the limit lines over the visits and the newest
// visit's bars. Nothing is kept between builds.
class QVXTrendSeries
{
public:
    enum class Result
    {
        Built,
        // Nothing read: the control keeps its picture.
        NoServer,
        NoPatientFile,
        // No variable, no trended visit or too many: series emptied.
        NothingToDraw,
        // A server call failed part way; its message was shown.
        ServerFailed,
    };

    explicit QVXTrendSeries(QVXTrendModel& model);
    virtual ~QVXTrendSeries();
    QVXTrendSeries(const QVXTrendSeries&) = delete;
    QVXTrendSeries& operator=(const QVXTrendSeries&) = delete;

    Result Build(IQVXExCalc* server);

protected:
    // Gas-exchange results of the trended visits, oldest first. By default
    // each visit's breaths are averaged and summarised afresh.
    virtual void PrepareGasExchange(const std::vector<QVXVisit*>& visits, const QVXPatient* patient,
                                    const QVXAvgType& averaging);
    // 3.4028235e38 when there is no value.
    virtual double SummaryValue(int visit, int32_t variableId, int summaryType);
    virtual double KinoraValue(int visit, int32_t variableId);

private:
    struct Pass;
    struct SlotDefinition;
    bool BuildSlot(IQVXExCalc& server, int slot);
    bool ReadValues(IQVXExCalc& server, const SlotDefinition& definition, const Pass& pass, int visit,
                    double& value, double& minimum, double& maximum);
    bool ReadPredicted(IQVXExCalc& server, const SlotDefinition& definition, int visit, double& predicted);
    // One visit's point of a series, its stage bar, and at the newest visit the limit lines.
    void WriteSet(int set, int visit, bool newest, double value, double minimum, double maximum, double mean,
                  double sd);
    void HideVisit(int set, int visit, bool newest);
    // Marks the slot's percent of predicted as missing at the visit, with why.
    void NoteMissingPredicted(const SlotDefinition& definition, int visit);

    QVXTrendModel& m_model;
    std::vector<std::unique_ptr<QVXGXDerivedData>> m_derived;
    // The visits of the last build, oldest first.
    std::vector<QVXVisit*> m_trendedVisits;
};
