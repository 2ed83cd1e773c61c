#pragma once

#include "QVXPFScreenFixture.h"
#include "QVXStrapRawDlg.h"
#include "QVXStrapTGVDlg.h"

#include "QVXStrapCtrl.h"
#include "QVXStrapRawTestController.h"
#include "QVXStrapTGVTestController.h"
#include "QVXVKTRBoss.h"
#include "QVXVariable.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <span>
#include <thread>
#include <type_traits>
#include <vector>

// Strap traces as the controllers store them, and the two strap screens
// on controllers whose worker either never runs (the test plays it,
// filling the trace and posting its messages) or only takes commands.
namespace pftests
{
// The strap gas-volume test at 50 points a second: tidal breaths of 0.6 L
// every 4 s; chest and abdomen share the volume in a proportion that
// changes from breath to breath, the vertical strap follows it. Ten points
// into the last breath the shutter closes: the volume stays, the thorax
// expands steadily and by Boyle's law the mouth pressure (cmH2O) falls as
// for a gas volume of 3 L at 760 mmHg.
inline QVXStrapSourceData TGVBreathing(int breaths = 10, int closedPoints = 200)
{
    constexpr int POINTS_PER_BREATH = 200;
    constexpr double TIDAL_VOLUME = 0.6;
    constexpr double RAMP = 0.004;
    const double mouthPerLitre = (760.0 - 47.07) * 1.36 / 3.0;
    QVXStrapSourceData data;
    const int closure = breaths * POINTS_PER_BREATH + 10;
    for (int i = 0; i < closure + closedPoints; ++i)
    {
        const int open = std::min(i, closure);
        const double share = 0.1 * (open / POINTS_PER_BREATH % 3 - 1);
        const double tidal =
            TIDAL_VOLUME / 2.0 * (1.0 - std::cos(2.0 * std::numbers::pi * open / POINTS_PER_BREATH));
        const double expansion = i > closure ? RAMP * (i - closure) : 0.0;
        const double thorax = tidal + expansion;
        data.AddTracePoint({i * 0.02, 0.0, tidal, -mouthPerLitre * expansion, thorax * (1.0 - share),
                            thorax * (1.0 + share), thorax});
    }
    data.SetClosedShutterStartIndex(closure);
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return data;
}

// An effort on the trace, calculated at 760 mmHg (in place: a copy of a
// strap TGV effort leaves its candidate arrays behind).
inline void CalculateTGV(QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace)
{
    effort.GetStrapSourceData() = trace;
    QVXVisit visit;
    visit.SetBarPress(760.0f);
    effort.Calculate(&visit);
}

// Strap airway-resistance panting: open-shutter breaths of 0.15 L, 64
// points a breath, one every breathSeconds; the shutter closes at a
// falling zero crossing and the mouth pressure swings six times by
// +-10 cmH2O at the same rate. The flow is the derivative of the volume.
inline QVXStrapSourceData RawPanting(double breathSeconds = 0.8)
{
    constexpr int POINTS_PER_PANT = 64;
    constexpr int OPEN_BREATHS = 8;
    constexpr int CLOSED_SWINGS = 6;
    const double dt = breathSeconds / POINTS_PER_PANT;
    const double omega = 2.0 * std::numbers::pi / breathSeconds;
    const int closure = OPEN_BREATHS * POINTS_PER_PANT + POINTS_PER_PANT / 2;
    QVXStrapSourceData data;
    for (int i = 0; i < closure + (CLOSED_SWINGS + 1) * POINTS_PER_PANT; ++i)
    {
        const double t = i * dt;
        const bool open = i <= closure;
        const int closedPoint = i - closure;
        const double mouth = !open && closedPoint <= CLOSED_SWINGS * POINTS_PER_PANT
                                 ? 10.0 * std::sin(2.0 * std::numbers::pi * closedPoint / POINTS_PER_PANT)
                                 : 0.0;
        data.AddTracePoint({t, open ? 0.15 * omega * std::cos(omega * t) : 0.0,
                            open ? 0.15 * std::sin(omega * t) : 0.0, mouth, 0.0, 0.0, 0.0});
    }
    data.SetClosedShutterStartIndex(closure);
    data.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return data;
}

// A worker that only takes the screen's commands until it is stopped.
template <class Controller> class CommandTaker : public Controller
{
public:
    using Controller::Controller;
    ~CommandTaker() override { this->EndThread(); }

    void Run() override
    {
        for (;;)
        {
            const int command = this->CheckStop();
            if (command == QVXTestController::COMMAND_STOP)
                return;
            if (command != QVXTestController::COMMAND_NONE)
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_commands.push_back(command);
            }
            // The worker's own pace, not the test's.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<int> Commands() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_commands;
};

// What both strap screens' tests do to them.
template <class Screen, class Controller> class StrapScreen : public Screen
{
public:
    using Screen::m_pending;
    using Screen::Screen;
    // The worker ends while the cart it uses is still there.
    ~StrapScreen() override { this->DeleteController(); }

    // The controller of a cart, without its hardware: the test plays its
    // worker.
    void GiveController()
    {
        auto controller = std::make_unique<Controller>(nullptr, &this->m_bridge);
        Parameters(*controller);
        this->m_controller = std::move(controller);
    }
    // A worker that runs and takes commands.
    CommandTaker<Controller>& GiveRunningController()
    {
        auto taker = std::make_unique<CommandTaker<Controller>>(&m_boss, &this->m_bridge);
        CommandTaker<Controller>& running = *taker;
        running.SetPause([](int) {});
        Parameters(running);
        this->m_controller = std::move(taker);
        this->StartController();
        return running;
    }
    void Fill(const QVXStrapSourceData& trace) { m_pending.GetStrapSourceData() = trace; }
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        this->m_bridge.PostMessage(message, wParam, lParam);
        QCoreApplication::sendPostedEvents();
    }
    void Status(int code, int parameter) { Post(QVXTestController::MSG_STATUS, uintptr_t(code), parameter); }
    void Complete(const QVXStrapSourceData& trace)
    {
        Fill(trace);
        Status(QVXTestController::STATUS_EFFORT_COMPLETE, 0);
    }
    std::string StatusText() const { return this->StatusBox()->toPlainText().toStdString(); }
    QVXColorRef StatusColour() const
    {
        return QVXFromQColor(this->StatusBox()->palette().color(QPalette::Base));
    }

protected:
    void LoadVariables(PF_TEST_TYPE testType) override
    {
        QVXVariablesCollection& variables = this->m_variables;
        variables = SeededVariables(testType);
        const QVXVariablesCollection svc = SeededVariables(PF_TEST_TYPE_SVC);
        for (int index = 0; index < svc.GetCount(); ++index)
            variables.Append(*svc.GetItemAs(index));
        this->ListVariables();
    }

private:
    void Parameters(Controller& controller)
    {
        const QVXStravoRegistry& settings = *this->m_context.settings;
        if constexpr (std::is_same_v<Controller, QVXStrapRawTestController>)
            controller.SetTestParameters(this->m_context.visit, &m_pending, &this->m_pendingSVC, nullptr,
                                         true, settings.StrapRawDlg.SwitchInVol,
                                         settings.StrapRawDlg.dStrapThreshold,
                                         settings.StrapRawDlg.OpenShutterBreaths, false);
        else
            controller.SetTestParameters(this->m_context.visit, &m_pending, &this->m_pendingSVC, nullptr,
                                         true, settings.StrapTGVDlg.SwitchInVol,
                                         settings.StrapTGVDlg.dPctTidal, settings.StrapTGVDlg.dStrapThreshold,
                                         settings.StrapTGVDlg.OpenShutterBreaths,
                                         settings.StrapTGVDlg.ClosedShutterDuration, false);
    }

    QVXVKTRBoss m_boss;
};

class StrapRawScreen : public StrapScreen<QVXStrapRawDlg, QVXStrapRawTestController>
{
public:
    using QVXStrapRawDlg::m_pantFrequency;
    using StrapScreen::StrapScreen;
};

class StrapTGVScreen : public StrapScreen<QVXStrapTGVDlg, QVXStrapTGVTestController>
{
public:
    using StrapScreen::StrapScreen;
    // The strap window opened on an effort, instead of running it.
    std::vector<const QVXStrapTGVEffort*> windowsShown;

protected:
    void ShowStrapWindow(QVXStrapTGVEffort& effort) override { windowsShown.push_back(&effort); }
};

// One status of the controller and what the screen shows after it.
struct StatusStep
{
    int code;
    int parameter;
    const char* status;
    QVXColorRef colour;
    bool startShown;
};

// Posts each status in turn and checks the status box and Start; check
// runs after each step for what only one screen does.
template <class Screen, class Check>
void ExpectStatusSteps(Screen& screen, std::span<const StatusStep> steps, Check check)
{
    for (const StatusStep& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.code << "/" << step.parameter);
        screen.Status(step.code, step.parameter);
        EXPECT_EQ(screen.StatusText(), step.status);
        EXPECT_EQ(screen.StatusColour(), step.colour);
        EXPECT_EQ(screen.StartButton()->isVisible(), step.startShown);
        check(step);
    }
}

// A strap screen's test: the settings' defaults of the strap sections.
template <class Screen> class StrapScreenTest : public ScreenTest<Screen>
{
protected:
    void SetUp() override
    {
        ScreenTest<Screen>::SetUp();
        // Values show in SI, whatever units a test before this one chose.
        QVXVariable::SetDisplayUnits(QVXVariable::SI, QVXVariable::KilometresPerHour, QVXVariable::Celsius);
        this->settings.Open();
        this->settings.LoadStrapRawDlgSettings();
        this->settings.LoadStrapTGVDlgSettings();
    }

    // What both screens answer alike after an effort's steps: its end
    // leaves the screen idle, a refused effort takes the live graph away,
    // and a flow offset out of range, a lost and a silent analyzer are each
    // told in a box.
    void ExpectEndAndFaultsAnswered(Screen& screen)
    {
        screen.Status(0, 32);
        EXPECT_FALSE(screen.IsRunning());
        screen.Status(8, 0);
        EXPECT_FALSE(screen.LiveGraph()->isVisible());
        screen.Status(96, 17);
        screen.Status(4, 1);
        screen.Status(24, 0);
        EXPECT_EQ(this->messages.BoxTexts(),
                  (std::vector<std::string>{"Invalid Effort", "Flow offset is out of range.",
                                            "Communication Error", "Communication Error:  Timed Out"}));
    }
};
} // namespace pftests
