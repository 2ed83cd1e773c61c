#include "QVXMIPMEPModel.h"

#include "IQVXExCalc.h"
#include "QVXPFTestType.h"

QVXMIPMEPModel::QVXMIPMEPModel() : QVXEffortGraphModel(MaxEfforts)
{
    palette.Init(&chart, StyleCount, StyleCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("MIP/MEP"));
    // The graph shows its empty axes, never sample data, until efforts come.
    sampleMode = false;
    ClearEfforts();
}

bool QVXMIPMEPModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The predicted row comes too; the all-selected pre and post efforts do not.
    QVXEffortFilters asked = filters;
    asked.PredFilter = true;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    const int32_t testType = PF_TEST_TYPE_MIPMEP;
    return QVXGraphEfforts::ForEachFiltered<QVXMIPMEPEffort>(
        server, testType, asked,
        [&](int32_t index, QVXMIPMEPEffort& effort)
        {
            double mip = 0.0;
            double mep = 0.0;
            if (FAILED(server.GetFilteredEffortPFParam(testType, QVXMIPMEPEffort::MIP, index, &mip)) ||
                FAILED(server.GetFilteredEffortPFParam(testType, QVXMIPMEPEffort::MEP, index, &mep)))
                return false;
            if (effort.GetEffortTypeID() == QVXPFEffort::KindPredicted)
            {
                AddPredictedData(mip, mep);
                return true;
            }
            effort.SetVariable(QVXMIPMEPEffort::MIP, mip);
            effort.SetVariable(QVXMIPMEPEffort::MEP, mep);
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, testType, index, blobs))
                return false;
            QVXGraphEfforts::LoadTrace(effort.GetMIPMEPSourceData(), blobs[0]);
            // An effort the graph refuses is simply missing.
            AddEffort2(&effort);
            return true;
        });
}

void QVXMIPMEPModel::AddPredictedData(double mip, double mep)
{
    m_predictedMIP = mip;
    m_predictedMEP = mep;
    // A missing value leaves the lines of an earlier call.
    if (mip == 0.0 || mep == 0.0)
        return;
    m_chartData.SetPredicted(mip, mep);
}

void QVXMIPMEPModel::SetAgeAndSex(float age, int16_t sex)
{
    m_age = age;
    m_sex = sex;
}

void QVXMIPMEPModel::SetSexAndAge(int16_t sex, float age)
{
    SetAgeAndSex(age, sex);
    m_normalGroup = QVXMIPMEPChartData::NormalGroup(sex, age);
    m_chartData.SetNormals(m_normalGroup);
}

std::string QVXMIPMEPModel::EffortLabel(const QVXMIPMEPEffort& effort) const
{
    switch (effort.GetEffortTypeID())
    {
    case QVXPFEffort::KindMeasured:
    case QVXPFEffort::KindPre:
    case QVXPFEffort::KindPost:
    case QVXPFEffort::KindChallenge:
        return QVXGraphEfforts::Label(effort);
    default:
        return " ";
    }
}

bool QVXMIPMEPModel::LoadEffort(int i, const QVXMIPMEPEffort& effort)
{
    m_chartData.LoadEffortTraces(i, effort);
    // Efforts of the other kinds have an empty time graph by design.
    return true;
}
