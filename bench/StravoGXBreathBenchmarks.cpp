// One new breath of a running exercise test through the exercise screen:
// the derived data, the calculation server, the breath table and the graph
// that the server notifies, and the graph's drawing of it. The test has run
// a while (a few hundred breaths) as it has late in a ramp.

#include "QVXGXDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXErgometerController.h"
#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXGXCtrl.h"
#include "QVXGXSourceData.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXTestController.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"
#include "QVXWorkstation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <clocale>

namespace
{
// Breathe appends its values in exactly this order, so a channel added or moved here needs the
// same change in its array there.
const CHANNEL_ID STANDARD_CHANNELS[] = {CHAN_Time,   CHAN_InsTime, CHAN_TotTime, CHAN_ExpVolume, CHAN_VCO2,
                                        CHAN_FETCO2, CHAN_FICO2,   CHAN_VO2,     CHAN_FETO2,     CHAN_FIO2};

// The screen without hardware: the controller's breaths are posted to its
// bridge as the worker posts them.
class BenchScreen : public QVXGXDlg
{
public:
    using QVXGXDlg::QVXGXDlg;

    // Adds one record to the raw data and has the screen process it before returning. The record
    // must be in place before the message is posted, because the message only announces a new
    // breath and does not carry it.
    void Breathe(int index)
    {
        QVXGXSourceData& data = GXTest()->GetRawData();
        // Rises from 0 to 1 over 400 breaths and then stays there. Breath 200 has an effort of 0.5
        // and so a volume of 800 + 1800 * 0.5 = 1700.
        const double effort = std::min(1.0, index / 400.0);
        const double volume = 800.0 + 1800.0 * effort;
        // Four values precede the ten standard ones, so the raw data needs four channels ahead of
        // those that AddStandardChannels adds.
        std::vector<double> record{25.0 + 250.0 * effort, 60.0, 80.0 + 90.0 * effort, 97.0};
        // Breaths are 2.5 seconds apart, so breath 0 ends at 2.5 and breath 299 at 750.
        const double standard[] = {2.5 * (index + 1),
                                   1.1,
                                   2.5,
                                   volume,
                                   volume * (0.036 + 0.01 * effort),
                                   0.055,
                                   0.0004,
                                   volume * (0.168 - 0.012 * effort),
                                   0.15,
                                   0.2093};
        record.insert(record.end(), std::begin(standard), std::end(standard));
        data.AddTracePoint(record);
        m_bridge.PostMessage(QVXTestController::MSG_STATUS, STATUS_NEW_BREATH, 0);
        // Delivers the message at once instead of waiting for an event loop, which this program
        // does not run; that puts the processing inside the measured time.
        QCoreApplication::sendPostedEvents();
    }
    // Call it once and before the first Breathe, whose records already hold values for these
    // channels.
    void AddStandardChannels()
    {
        for (CHANNEL_ID channel : STANDARD_CHANNELS)
            GXTest()->GetRawData().AddChannel(channel, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
    }

    QVXExProtocol protocol;

protected:
    // A fixed list of seven variables takes the place of the screen's own loading. The list is
    // cleared first, so a second call does not double it.
    void LoadVariables() override
    {
        m_variables.Clear();
        const struct
        {
            int id;
            const char* name;
            int decimals;
        } known[] = {{3021, "Time", 2}, {3058, "VO2", 0},  {3057, "VCO2", 0}, {1060, "RER", 2},
                     {3068, "HR", 0},   {1073, "Work", 0}, {3032, "VE", 1}};
        for (const auto& entry : known)
        {
            QVXVariable variable;
            variable.SetVariableId(entry.id);
            variable.SetUserName(entry.name);
            variable.SetDecimals(uint8_t(entry.decimals));
            variable.SetTestType(17);
            m_variables.Append(variable);
        }
    }
    // Hands out the screen's own member, which the benchmark sets up before OnInitDialog.
    QVXExProtocol* SelectedProtocol() override { return &protocol; }
    // No ergometer is created, so the caller gets a null pointer.
    std::unique_ptr<QVXErgometerController> MakeErgometer(int, const QVXExternalDevice*, bool) override
    {
        return nullptr;
    }
    // Reports success without preparing anything, so that the start of the test can go on; the two
    // empty overrides below leave Breathe as the source of the breaths.
    bool PrepareTestController() override { return true; }
    void StartTestController() override {}
    void EndTestController() override {}
};

void BM_NewBreathThroughTablesAndGraph(benchmark::State& state)
{
    QVXPatientFile file;
    QVXPatient& patient = file.GetPatient();
    patient.SetBirthday(QVXOleDateTime(1980, 5, 1, 0, 0, 0));
    patient.SetSexListID(1);
    file.GetVisits().Append(QVXVisit());
    file.GetVisits().SetCurrentIndex(0);
    // The visit is set up through the item in the collection, since the object passed to Append
    // was a temporary.
    QVXVisit& visit = *file.GetVisits().GetItemAs(0);
    visit.SetPatient(&patient);
    visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 14, 9, 0, 0));
    visit.SetWeight(80.0F);
    visit.SetHeight(180.0F);
    // Has to follow the weight and the height, from which both figures are calculated.
    visit.CalculateBMIAndBSA();
    visit.SetTemperature(22.0F);
    visit.SetBarPress(740.0F);
    visit.SetHumidity(50.0F);
    visit.GetGXTest().SetScriptType(QVXGXDlg::SCRIPT_BIKE);
    QVXStravoRegistry settings;
    QVXWorkstation workstation;
    // Holds plain pointers to the objects above. They are declared before the screen and are
    // therefore destroyed after it.
    QVXGXScreenContext context;
    context.patient = &patient;
    context.visit = &visit;
    context.patientFile = &file;
    context.settings = &settings;
    context.workstation = &workstation;
    context.hardwareType = 49;
    // Reports the patient and visit as stored without writing anything.
    context.storePatientAndVisit = [] { return true; };

    BenchScreen screen(context);
    screen.protocol.SetName("Ramp");
    screen.protocol.SetDeviceType(1);
    screen.protocol.SetRamp(true);
    screen.resize(800, 600);
    screen.OnInitDialog();
    screen.show();
    QCoreApplication::sendPostedEvents();
    // The ready state is reported before the start, as the test is started from that state.
    screen.OnStatus(QVXGXDlg::STATE_READY_BIKE, 0);
    screen.OnStartTest();
    screen.AddStandardChannels();
    int breath = 0;
    // These 300 breaths run before the timing starts, so the first measured breath already meets a
    // long table and graph.
    for (; breath < 300; ++breath)
        screen.Breathe(breath);
    QImage canvas(screen.Graph()->size(), QImage::Format_RGB32);
    for (auto _ : state)
    {
        screen.Breathe(breath++);
        // Created anew in each iteration; its destructor ends the painting, and an image can have
        // only one active painter at a time.
        QPainter painter(&canvas);
        screen.Graph()->render(&painter);
    }
    state.counters["breaths"] = double(screen.GetBreathCount());
}
// Each iteration adds a breath, so the work depends on how many there are. The fixed count
// measures breaths 300 to 499 in every run, where a count chosen by the library would change the
// length of the test.
BENCHMARK(BM_NewBreathThroughTablesAndGraph)->Unit(benchmark::kMillisecond)->Iterations(200);
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Comes after QApplication, which on Unix takes over the locale of the environment; with the C
    // locale, the C functions read and write numbers with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
