/*
 * Fills the P100 graph with efforts from the calculation server and turns them into chart data.
 * LoadFromServer replaces the held efforts, Draw builds the traces and overlay points, and the
 * line fitted through those points gives the slope, intercept and slope text that the renderer
 * shows.
 */
#include "QVXP100Model.h"

#include "IQVXExCalc.h"
#include "QVXFormat.h"
#include "QVXPFTestType.h"

QVXP100Model::QVXP100Model() : QVXEffortGraphModel(MaxEfforts)
{
    palette.Init(&chart, MaxEfforts, MaxEfforts);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("P100"));
    ClearEfforts();
}

bool QVXP100Model::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The filters are changed in a copy, so the model's own settings survive the load.
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    const int32_t testType = PF_TEST_TYPE_P100;
    return QVXGraphEfforts::ForEachFiltered<QVXP100Effort>(
        server, testType, asked,
        [&](int32_t index, QVXP100Effort& effort)
        {
            for (int32_t variable : {int32_t(QVXP100Effort::Pocc), int32_t(QVXP100Effort::StageDosage)})
            {
                double value = 0.0;
                if (FAILED(server.GetFilteredEffortPFParam(testType, variable, index, &value)))
                    return false;
                effort.SetVariable(variable, value);
            }
            // Three blobs are read for each effort, but the trace comes from the first alone.
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, testType, index, blobs))
                return false;
            QVXGraphEfforts::LoadTrace(effort.GetP100SourceData(), blobs[0]);
            // An effort the graph refuses is simply missing.
            AddEffort2(&effort);
            return true;
        });
}

bool QVXP100Model::Draw()
{
    // The overlay count restarts at 0 so that points of an earlier Draw stay out of the fit, which
    // has to wait until the efforts are loaded. A slope of -0.456 reads "-0.46" in the text; a
    // slope of 0 leaves it empty.
    m_chartData.SetOverlayPointCount(0);
    const bool drawn = QVXEffortGraphModel::Draw();
    m_chartData.FitLine(AutomaticCO2Max(), m_slope, m_intercept);
    m_slopeText =
        m_slope == 0.0
            ? QString()
            : QString::fromStdString(QVXFormat("%s %.2f", SlopeLabel().toStdString().c_str(), m_slope));
    return drawn;
}

// A largest CO2 of 7 is returned as 7, while 0 and 12 both give the limit of 10.
double QVXP100Model::AutomaticCO2Max() const
{
    const double largest = m_chartData.LargestCO2();
    return largest == 0.0 || largest > QVXP100Properties::CO2Limit ? double(QVXP100Properties::CO2Limit)
                                                                   : largest;
}

std::string QVXP100Model::EffortLabel(const QVXP100Effort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXP100Model::LoadEffort(int i, const QVXP100Effort& effort)
{
    m_chartData.LoadEffort(i, effort);
    return true;
}
