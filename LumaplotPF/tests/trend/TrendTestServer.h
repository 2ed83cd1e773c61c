#pragma once

#include "QVXOleDateTime.h"
#include "QVXPatientFile.h"
#include "QVXTrendModel.h"
#include "QVXTrendSeries.h"
#include "fvc/FVCStubExCalc.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// A calculation server holding a patient file of visits and the values of
// its pulmonary variables by visit id, variable and data type (0 for any
// value not given). Counts the builds that asked it for the file.
class TrendTestServer : public FVCStubExCalc
{
public:
    struct Variable
    {
        std::string name;
        int32_t id = 0;
        std::string unit;
        int32_t testType = 1;
        double defaultMaximum = 0.0;
        int16_t graphDecimals = 2;
        std::string fixedPredicted;
    };

    QVXPatientFile file;
    bool hasFile = true;
    std::vector<Variable> variables;
    std::map<std::tuple<int32_t, int32_t, int32_t>, double> values;
    int fileRequests = 0;

    // A visit `days` after 1 March 2024, 09:00, with its key; visits are
    // added oldest first and kept newest first, as the data store loads them.
    void AddVisit(int32_t visitId, double days, bool trended = true)
    {
        QVXVisit visit;
        visit.GetKey().SetKey(visitId);
        long long seconds = (long long)(days * 86400.0 + 0.5);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 3, 1, 9, 0, 0).SecondsLater(seconds));
        visit.SetTrend(trended ? 1 : 0);
        file.GetVisits().SetCurrentIndex(0);
        if (file.GetVisits().GetCount() == 0)
            file.GetVisits().Append(visit);
        else
            file.GetVisits().Insert(visit);
    }
    void SetValue(int32_t visitId, int32_t variableId, int32_t dataType, double value)
    {
        values[{visitId, variableId, dataType}] = value;
    }
    // Value, stage minimum and stage maximum of a pre effort, and the predicted value.
    void SetPre(int32_t visitId, int32_t variableId, double value, double predicted = 0.0)
    {
        SetValue(visitId, variableId, QVXTrendModel::PFPre, value);
        SetValue(visitId, variableId, 10116, value);
        SetValue(visitId, variableId, 10117, value);
        SetValue(visitId, variableId, QVXTrendModel::PFPredicted, predicted);
    }

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return S_OK; }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return S_OK; }
    HRESULT HasVisitData(int32_t* b) override
    {
        *b = 0;
        return S_OK;
    }
    HRESULT GetPatientFile(QVXPatientFile** pPatientFile) override
    {
        ++fileRequests;
        *pPatientFile = hasFile ? &file : nullptr;
        return S_OK;
    }
    HRESULT GetVariableCount(int16_t, int32_t* count) override
    {
        *count = int32_t(variables.size());
        return S_OK;
    }
    HRESULT GetVariable(int32_t index, int16_t, std::string* name, int32_t* id, double* minimum,
                        double* maximum, double* step, int16_t* decimals, int16_t* graphDecimals,
                        std::string* unit, int32_t* testType, int32_t* level, std::string* fixed,
                        int32_t* ratio) override
    {
        const Variable& variable = variables.at(size_t(index));
        *name = variable.name;
        *id = variable.id;
        *minimum = 0.0;
        *maximum = variable.defaultMaximum;
        *step = 0.1;
        *decimals = 2;
        *graphDecimals = variable.graphDecimals;
        *unit = variable.unit;
        *testType = variable.testType;
        *level = -20;
        *fixed = variable.fixedPredicted;
        *ratio = 0;
        return S_OK;
    }
    HRESULT GetPFParamByVisitID(int32_t visitId, int32_t variableId, int32_t dataType, double* value,
                                std::string* oxygen) override
    {
        auto found = values.find({visitId, variableId, dataType});
        *value = found == values.end() ? 0.0 : found->second;
        *oxygen = std::string();
        return S_OK;
    }
};

// Gas-exchange and Kinora values given by trended visit (oldest first),
// variable and summary type instead of computed from breaths.
class TrendTestSeries : public QVXTrendSeries
{
public:
    using QVXTrendSeries::QVXTrendSeries;

    std::map<std::tuple<int, int32_t, int>, double> summaries;
    std::map<std::pair<int, int32_t>, double> kinora;

protected:
    void PrepareGasExchange(const std::vector<QVXVisit*>&, const QVXPatient*, const QVXAvgType&) override {}
    double SummaryValue(int visit, int32_t variableId, int summaryType) override
    {
        auto found = summaries.find({visit, variableId, summaryType});
        return found == summaries.end() ? QVXTrendModel::GXNoValue : found->second;
    }
    double KinoraValue(int visit, int32_t variableId) override
    {
        auto found = kinora.find({visit, variableId});
        return found == kinora.end() ? 0.0 : found->second;
    }
};
