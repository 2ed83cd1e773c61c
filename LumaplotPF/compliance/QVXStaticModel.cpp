/*
 * Sets up the model of the static graph and fills it from the calculation server. LoadFromServer
 * asks for the efforts that pass the filters, gives each its variables and its trace, and hands it
 * to AddEffort2; LoadEffort later turns a held effort into the chart sets of its slot.
 */
#include "QVXStaticModel.h"

#include "IQVXExCalc.h"
#include "QVXPFTestType.h"

QVXStaticModel::QVXStaticModel() : QVXEffortGraphModel(MaxEfforts)
{
    // Palette, footer and title keep a pointer to this model's chart, and the styles can be set
    // only once the palette has been initialised.
    palette.Init(&chart, QVXStaticChartData::SetCount, QVXStaticChartData::SetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(QStringLiteral("Static"));
    QVXStaticChartData::SetStyles(palette, properties.GraphType);
    ClearEfforts();
}

bool QVXStaticModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // With the predicted row, whose predicted TLC the efforts carry.
    QVXEffortFilters asked = filters;
    // Changed on a copy, so the filters set by the host stay as they are.
    asked.PredFilter = true;
    asked.ExFVLFilter = false;
    asked.AllSelectedPreFilter = false;
    asked.AllSelectedPostFilter = false;
    const int32_t testType = PF_TEST_TYPE_Static;
    using V = QVXStaticEffort::VariableId;
    const int variables[] = {V::Ptp90TLC, V::Ptp80TLC, V::Ptp70TLC, V::Ptp60TLC, V::Ptp50TLC, V::Ptp40TLC,
                             V::Ptp30TLC, V::Ptp20TLC, V::FRCN2,    V::ICSt,     V::TLCSt,    V::PredTLC};
    return QVXGraphEfforts::ForEachFiltered<QVXStaticEffort>(
        server, testType, asked,
        [&](int32_t index, QVXStaticEffort& effort)
        {
            for (int id : variables)
            {
                double value = 0.0;
                // One unreadable variable makes the callback report failure before the effort is
                // added.
                if (FAILED(server.GetFilteredEffortPFParam(testType, id, index, &value)))
                    return false;
                effort.SetVariable(id, value);
            }
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, testType, index, blobs))
                return false;
            // Only the first of the three blobs holds what is loaded here, the trace.
            QVXGraphEfforts::LoadTrace(effort.GetStaticSourceData(), blobs[0]);
            AddEffort2(&effort);
            return true;
        });
}

std::string QVXStaticModel::EffortLabel(const QVXStaticEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXStaticModel::LoadEffort(int i, const QVXStaticEffort& effort)
{
    // The baseline IC is read at build time, so a value set earlier is already in the lines. An
    // effort without trace points returns false although its sets were built.
    m_chartData.BuildEffortSets(i, effort, baselineIC);
    return effort.GetStaticSourceData().GetTracePointCount() > 0;
}
