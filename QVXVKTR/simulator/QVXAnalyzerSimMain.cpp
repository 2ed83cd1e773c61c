// The simulated cart: a USB analyzer on a pseudo-terminal. It prints the
// slave device path; point the analyzer's port setting at that path. It
// stands in the room of the settings of this data home ($QVX_HOME), and its
// flows are the breath of the scenario's subject (a person, the patient of
// an exercise test, or the calibration syringe), so a workstation that arms
// the analyzer for that subject reads them back as they are. Each type
// answers its own firmware. Analyzers that keep their set-up in their own
// memory start with a set-up there, their gas analyzers set up at the
// factory; those that keep their flow image on the workstation have it
// written into the simulated line's folder of the data home, which a
// workstation reads for a line it maps to a simulator (never a real cart's
// configuration folder). With --gas-cal-unit the analyzer stands
// on the gas set-up bench, its gas analyzers not set up yet, with the
// gas-calibration unit beside it, whose path is printed on a second line;
// with --with-gas-cal-unit a cart whose analyzer reads O2 and CO2 has its
// own gas-calibration unit beside it, its path printed the same way (a cart
// without gas analyzers has none). With --on-cart a type that a workstation
// cannot take as its cart on the simulator's line is refused, with the
// reason, and exit status 3.
// The exercise patients hold still while the analyzer zeroes its flow at
// the start of each stream; --speed-up plays the ramp test that many times
// as fast (a ramp as many times as steep, breaths as long as ever). In the
// syringe scenario a technician strokes the calibration syringe as the flow
// set-up and the flow calibration ask: a unit that keeps its set-up in its
// own memory stands on the flow set-up bench, awaiting its flow set-up,
// unless --on-cart makes it the analyzer of a cart whose flow set-up is
// done, as the workstation finds it.
//
//   QVXAnalyzerSim [--type <hardware type>] [--scenario
//   rest|tidal|forced|gas|mvv|mvv-manoeuvre|svc|syringe|exercise|exercise-ramp|strap]
//                  [--speed-up <1 to 20>] [--nvram-mask <byte>] [--gas-cal-unit | --with-gas-cal-unit]
//                  [--on-cart]
#include "QVXAnalyzerSimStart.h"
#include "QVXGasCalUnitSim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The exit status of a type refused as a cart, which scripts tell from a
// failed start.
constexpr int CART_REFUSED = 3;

QVXAnalyzerSimulator* g_running = nullptr;

void StopOnSignal(int)
{
    if (g_running != nullptr)
        g_running->Stop();
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: QVXAnalyzerSim [--type <hardware type>] [--scenario "
                 "rest|tidal|forced|gas|mvv|mvv-manoeuvre|svc|syringe|exercise|exercise-ramp|strap] "
                 "[--speed-up <1 to 20>] [--nvram-mask <byte>] [--gas-cal-unit | --with-gas-cal-unit] "
                 "[--on-cart]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int hwType = 21;
    QVXAnalyzerScenario::Kind kind = QVXAnalyzerScenario::Kind::TidalBreathing;
    long mask = -1;
    double speedUp = 1.0;
    bool gasCalUnit = false;
    bool cartsGasCalUnit = false;
    bool onCart = false;
    for (int index = 1; index < argc; ++index)
    {
        const std::string option = argv[index];
        if (option == "--gas-cal-unit" || option == "--with-gas-cal-unit")
        {
            (option == "--gas-cal-unit" ? gasCalUnit : cartsGasCalUnit) = true;
            continue;
        }
        if (option == "--on-cart")
        {
            onCart = true;
            continue;
        }
        if (index + 1 >= argc)
            return Usage();
        const char* value = argv[++index];
        char* end = nullptr;
        if (option == "--type")
        {
            hwType = int(std::strtol(value, &end, 10));
            if (*end != '\0' || hwType < 1 || hwType > 255)
                return Usage();
        }
        else if (option == "--scenario")
        {
            if (!QVXAnalyzerScenario::FromName(value, kind))
                return Usage();
        }
        else if (option == "--speed-up")
        {
            speedUp = std::strtod(value, &end);
            if (*end != '\0' || !(speedUp >= 1.0 && speedUp <= 20.0))
                return Usage();
        }
        else if (option == "--nvram-mask")
        {
            mask = std::strtol(value, &end, 0);
            if (*end != '\0' || mask < 0 || mask > 255)
                return Usage();
        }
        else
        {
            return Usage();
        }
    }

    if (gasCalUnit && cartsGasCalUnit)
        return Usage();
    if (onCart)
    {
        const std::string refusal = QVXAnalyzerSimStart::CartRefusal(hwType);
        if (!refusal.empty())
        {
            std::fprintf(stderr, "QVXAnalyzerSim: %s\n", refusal.c_str());
            return CART_REFUSED;
        }
    }
    if (cartsGasCalUnit && !QVXAnalyzerSimStart::HasGasAnalyzers(hwType))
        cartsGasCalUnit = false;
    if (speedUp != 1.0 && kind != QVXAnalyzerScenario::Kind::ExerciseRampTest)
        return Usage();
    QVXAnalyzerSimStart::Options start;
    start.hwType = hwType;
    start.kind = kind;
    start.gasSetupBench = gasCalUnit;
    start.onCart = onCart;
    start.speedUp = speedUp;
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimStart::Configure(start);
    if (mask >= 0)
        config.nvramMask = uint8_t(mask);
    QVXAnalyzerSimulator simulator(config);
    if (!simulator.IsReady())
    {
        std::fprintf(stderr, "QVXAnalyzerSim: no pseudo-terminal available: %s\n", std::strerror(errno));
        return 1;
    }
    QVXAnalyzerSimStart::Prepare(simulator, start);
    std::printf("%s\n", simulator.GetPortPath().c_str());
    std::unique_ptr<QVXGasCalUnitSim> unit;
    if (gasCalUnit || cartsGasCalUnit)
    {
        unit = std::make_unique<QVXGasCalUnitSim>(simulator);
        if (!unit->IsReady())
        {
            std::fprintf(stderr, "QVXAnalyzerSim: no pseudo-terminal available: %s\n", std::strerror(errno));
            return 1;
        }
        std::printf("%s\n", unit->GetPortPath().c_str());
    }
    std::fflush(stdout);
    g_running = &simulator;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    simulator.RunPaced();
    g_running = nullptr;
    return 0;
}
