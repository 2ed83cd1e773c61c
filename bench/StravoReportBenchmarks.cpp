// The complete spirometry report of a visit with pre and post efforts, its
// table and both graphs, written as a PDF into memory: the time of one page.

#include "../LumaplotPF/tests/fvc/FVCSyntheticEfforts.h"
#include "QVXCompleteSpirometryReport.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXPFProtocol.h"
#include "QVXPatientFile.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <clocale>

namespace
{
// Adds four efforts: three measured ones of falling size, then a copy of the first, which has the
// largest scale, as the stage's best. With a scale of 1.1 the measured ones get 1.10, 1.07 and
// 1.04. Only the copy carries the given kind, an artificial flag and a time of ten past the hour.
void AddStage(QVXVisit& visit, uint8_t kind, int hour, double scale)
{
    QVXFVCEffort best;
    for (int effort = 0; effort < 3; ++effort)
    {
        FVCSynthetic::Shape shape;
        shape.scale = scale - 0.03 * effort;
        QVXFVCEffort measured = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, hour, effort, 0, shape);
        visit.GetFVCEfforts().Append(measured);
        if (effort == 0)
            best = measured;
    }
    best.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, 10, 0));
    best.SetEffortTypeID(kind);
    best.SetEffortArtificial(1);
    visit.GetFVCEfforts().Append(best);
}

void BM_CompleteSpirometryReportPdf(benchmark::State& state)
{
    QVXDataStore dataStore;
    if (dataStore.OpenPatientDatabase() != DS_OPEN_SUCCESS)
    {
        state.SkipWithError("no database");
        return;
    }
    const struct
    {
        int id;
        const char* name;
    } variables[] = {{2, "FVC"}, {4, "FEV1"}, {9, "FEV1/FVC"}, {23, "PEF"}, {24, "FEF25-75"}};
    // A variable that the database already knows is kept as it is. One that fails to load has its
    // fields filled in and is stored under the id set before the load.
    for (const auto& definition : variables)
    {
        QVXVariable variable;
        variable.SetVariableId(definition.id);
        if (dataStore.Load(&variable) == DS_LOAD_SUCCESS)
            continue;
        variable.SetTableName("[FVLData]");
        variable.SetFieldName(definition.name);
        variable.SetUserName(definition.name);
        variable.SetUnit("L");
        variable.SetDecimals(2);
        dataStore.Store(&variable);
    }
    QVXStravoRegistry settings;
    settings.Load();
    settings.General.nOperatingMode = 1;
    QVXPFProtocol protocol;
    for (const char* label : {"Baseline", "Dose 1", "Post"})
    {
        QVXPFProtocolStage stage;
        stage.SetLabel(label);
        protocol.GetStages().Append(stage);
    }
    QVXPatientFile file;
    file.GetPatient().SetLastName("Miller");
    file.GetPatient().SetFirstName("Anna");
    file.GetPatient().SetSexListID(2);
    file.GetPatient().SetRaceListID(1);
    QVXVisit visit;
    visit.SetPatient(&file.GetPatient());
    visit.SetVisitDateTime(QVXOleDateTime(2026, 3, 12, 9, 30, 0));
    visit.SetTestFlag(QVXVisit::FVLTest, 1);
    file.GetVisits().Append(visit);
    file.GetVisits().SetCurrentIndex(0);
    // The predicted values and efforts go into the collection's item, which the report reaches
    // through the patient file, and not into the local visit above.
    QVXVisit& current = *file.GetVisits().GetItemAs(0);
    // Ids 2 and 4 are FVC and FEV1 in the table above; the other three variables get no predicted
    // value here.
    current.SetPredictedValue(PF_TEST_TYPE_FVC, 2, 4.7, 0.55);
    current.SetPredictedValue(PF_TEST_TYPE_FVC, 4, 3.8, 0.45);
    // The post efforts are 10 percent larger than the pre ones and two hours later. Together the
    // two stages bring eight efforts.
    AddStage(current, QVXPFEffort::KindPre, 9, 1.0);
    AddStage(current, QVXPFEffort::KindPost, 11, 1.1);

    // Holds plain pointers, so the objects above have to outlive the chooser and the reports.
    QVXReportSources sources;
    sources.patientFile = &file;
    sources.dataStore = &dataStore;
    sources.settings = &settings;
    sources.protocol = &protocol;
    QVXReportsDlg chooser(sources);
    // The factory below captures this pointer by reference. It is installed once, yet each call
    // writes to the buffer of the current iteration. The pointer is null until the loop sets it,
    // so the factory must not be called before that.
    QBuffer* buffer = nullptr;
    chooser.SetTargetFactory(
        [&buffer](bool)
        {
            auto writer = std::make_unique<QPdfWriter>(buffer);
            // At 600 dots per inch an A4 page is about 4960 dots wide, as 210 mm / 25.4 * 600
            // shows.
            writer->setResolution(600);
            writer->setPageSize(QPageSize(QPageSize::A4));
            writer->setPageMargins(QMarginsF(0, 0, 0, 0));
            // The target takes over the writer, but the writer does not own the buffer it writes
            // to.
            return std::make_unique<QVXPrintPagedTarget>(std::move(writer));
        });
    chooser.OnInitDialog();
    for (auto _ : state)
    {
        // A fresh buffer for each report, so the PDFs do not pile up in one. It is opened before
        // printing, because the writer needs a device that accepts data.
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        buffer = &output;
        QVXCompleteSpirometryReport report(sources);
        report.Print(&chooser);
        benchmark::DoNotOptimize(output.data().size());
    }
    state.counters["pages"] = 1;
}
BENCHMARK(BM_CompleteSpirometryReportPdf)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // QApplication takes its own options out of argc and argv first, so the benchmark library
    // parses what is left. The numeric locale is set after it, because on Unix it adopts the one
    // of the environment.
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
