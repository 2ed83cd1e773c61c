#pragma once

#include "QVXFVCDlg.h"
#include "../../../LumaplotPF/tests/fvc/FVCSyntheticEfforts.h"
#include "QVXMVVDlg.h"
#include "QVXPFVariableSeed.h"
#include "QVXSVCDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXMVVEffort.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXPFProtocol.h"
#include "QVXPFProtocolStage.h"
#include "QVXPatient.h"
#include "QVXSVCEffortsCollection.h"
#include "QVXSpiroTestController.h"
#include "QVXTestController.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"
#include "QVXWorkstation.h"

#include "QVXCapturedMessages.h"
#include "QVXClock.h"
#include "QVXStravoScreens.h"
#include "QVXTestClock.h"
#include "QVXTestFolder.h"

#include <gtest/gtest.h>

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerScenario.h"
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// A patient's visit under a pre / challenge / post protocol, with helpers
// that file FVC efforts of given values the way a finished effort is
// filed, and an FVC screen on it that shows a few known variables.
namespace pftests
{
// The pixels of a widget that its painting leaves as they were: on a
// screen they would show whatever was drawn there before.
inline int UnpaintedPixels(QWidget& widget)
{
    const QColor untouched(1, 2, 3);
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(untouched);
    widget.render(&image);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == untouched ? 1 : 0;
    return count;
}

inline QVXOleDateTime At(int hour, int minute, int second = 0)
{
    return QVXOleDateTime(2026, 3, 12, hour, minute, second);
}

struct StageEntry
{
    const char* label;
    int index;
};

class PFVisit
{
public:
    explicit PFVisit(std::vector<StageEntry> stages = {{"Pre", 1}, {"Chlg", 2}, {"Post", 3}})
    {
        patient.SetBirthday(QVXOleDateTime(1970, 5, 1, 0, 0, 0));
        QVXPFProtocol protocol;
        protocol.SetName("Challenge");
        for (const StageEntry& entry : stages)
        {
            QVXPFProtocolStage stage;
            stage.SetLabel(entry.label);
            stage.SetIndex(uint8_t(entry.index));
            protocol.GetStages().Append(stage);
        }
        visit.SetProtocol(protocol);
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(At(8, 0));
        StartStage(0, At(8, 0));
    }

    // The visit log's entry that a stage began, and the visit's stage.
    void StartStage(int position, const QVXOleDateTime& time)
    {
        const QVXPFProtocolStage* stage = visit.GetProtocol().GetStages().GetItemAs(position);
        QVXVisitLogEntry entry;
        entry.SetType(QVXVisitLogEntry::ProtocolStageStarted);
        entry.SetText(stage->GetLabel());
        entry.SetTime(time);
        QVXVisitLogEntriesCollection& log = visit.GetVisitLog();
        log.SetCurrentIndex(log.GetCount());
        log.Insert(entry);
        visit.SetLastPFProtocolStageIndex(stage->GetIndex());
    }

    // Files a measured effort of these values at the time, as the screen
    // files a finished one.
    void File(const QVXOleDateTime& time, double fev1, double fev6, double fefMax = 8.0, double fvc = 4.0,
              const std::string& codes = "")
    {
        // Traces a graph can draw; the values are the test's own.
        QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
        effort.SetEffortTime(time);
        effort.SetVariable(QVXFVCDlg::VAR_FVC, fvc);
        effort.SetVariable(QVXFVCDlg::VAR_FEV1, fev1);
        effort.SetVariable(QVXFVCDlg::VAR_FEV6, fev6);
        effort.SetVariable(QVXFVCDlg::VAR_FEFMAX, fefMax);
        effort.SetFVLATSCodes(codes);
        visit.AddEffort(effort, workstation);
    }

    // Files an MVV effort of this ventilation as it was filed earlier.
    void FileMVV(const QVXOleDateTime& time, double ventilation, bool selected)
    {
        QVXMVVEffort effort;
        effort.SetEffortTime(time);
        effort.SetVariable(QVXMVVEffort::MVV, ventilation);
        effort.SetSelected(selected, 0);
        visit.AddEffort(effort, workstation);
    }

    QVXFVCEffortsCollection& Efforts() { return visit.GetFVCEfforts(); }
    QVXMVVEffortsCollection& MVVEfforts() { return visit.GetMVVEfforts(); }

    QVXPatient patient;
    QVXVisit visit;
    QVXWorkstation workstation;
};

// The variables the screen's grid lists, in this order.
inline QVXVariablesCollection FVCVariables()
{
    QVXVariablesCollection variables;
    const std::pair<int, const char*> known[] = {{QVXFVCDlg::VAR_FVC, "FVC"},
                                                 {QVXFVCDlg::VAR_FEV1, "FEV1"},
                                                 {QVXFVCDlg::VAR_FEV6, "FEV6"},
                                                 {QVXFVCDlg::VAR_FEFMAX, "FEFMax"},
                                                 {QVXFVCDlg::VAR_FEV1_FEV6, "FEV1/FEV6"}};
    for (const auto& [id, name] : known)
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        variable.SetUserName(name);
        variable.SetDecimals(2);
        variable.SetRatio(id == QVXFVCDlg::VAR_FEV1_FEV6);
        variable.SetTestType(PF_TEST_TYPE_FVC);
        variables.Append(variable);
    }
    return variables;
}

// The FVC screen with the known variables in place of the data store's.
class FVCScreen : public QVXFVCDlg
{
public:
    using QVXFVCDlg::QVXFVCDlg;
    using QVXTestDlg::m_gridWriting;
    using QVXTestDlg::SetRunning;

    // The effort completes as the controller completes it.
    void Complete(const QVXFVCEffort& effort)
    {
        m_pending = std::make_unique<QVXFVCEffort>(effort);
        m_bridge.OnStatus(QVXTestController::STATUS_EFFORT_COMPLETE, 0);
        QCoreApplication::sendPostedEvents();
    }
    // A further status as the controller reports it.
    void Status(int code, int parameter)
    {
        m_bridge.OnStatus(code, parameter);
        QCoreApplication::sendPostedEvents();
    }

protected:
    void LoadVariables(PF_TEST_TYPE) override
    {
        m_variables = FVCVariables();
        m_variableCount = m_variables.GetCount();
    }
};

// An MVV manoeuvre as the controller stores it: sine breathing of the
// tidal volume and period, 25 points a second, lowest volume 0.05 L.
inline QVXMVVEffort MVVBreathing(double tidalVolume, double periodSeconds, double seconds)
{
    constexpr double POINT_SECONDS = 0.04;
    QVXMVVEffort effort;
    const int points = int(std::lround(seconds / POINT_SECONDS));
    for (int point = 1; point <= points; ++point)
    {
        const double time = point * POINT_SECONDS;
        const double volume =
            tidalVolume / 2.0 * (1.0 - std::cos(2.0 * std::numbers::pi * time / periodSeconds)) + 0.05;
        effort.GetMVVSourceData().AddTracePoint({volume, time, 0.0});
    }
    effort.GetMVVSourceData().SetDataState(1);
    return effort;
}

// The variables the data store's first start defines for a test.
inline QVXVariablesCollection SeededVariables(PF_TEST_TYPE testType)
{
    QVXVariablesCollection variables;
    for (const QVXPFVariableSeed::Definition& definition : QVXPFVariableSeed::Definitions(testType))
    {
        QVXVariable variable;
        variable.SetVariableId(definition.id);
        variable.SetUserName(definition.name);
        variable.SetDecimals(uint8_t(definition.decimals));
        variable.SetRatio(definition.ratio);
        variable.SetTestType(testType);
        variables.Append(variable);
    }
    return variables;
}

// The MVV screen with the seeded variables in place of the data store's;
// an effort completes as the controller completes it.
class MVVScreen : public QVXMVVDlg
{
public:
    using QVXMVVDlg::QVXMVVDlg;

    void Complete(const QVXMVVEffort& effort)
    {
        m_pending = std::make_unique<QVXMVVEffort>(effort);
        m_bridge.OnStatus(QVXTestController::STATUS_EFFORT_COMPLETE, 0);
        QCoreApplication::sendPostedEvents();
    }
    // A further status as the controller reports it.
    void Status(int code, int parameter)
    {
        m_bridge.OnStatus(code, parameter);
        QCoreApplication::sendPostedEvents();
    }

protected:
    void LoadVariables(PF_TEST_TYPE) override
    {
        m_variables = SeededVariables(PF_TEST_TYPE_MVV);
        m_variableCount = m_variables.GetCount();
    }
};

// A slow vital capacity as the controller stores it, 25 points a second:
// tidal breathing, a full inspiration, a slow full expiration (inspiratory
// capacity 2.8 L, vital capacity 4.0 L), then the volume held.
inline QVXSVCSourceData SVCManoeuvre()
{
    constexpr double POINT_SECONDS = 0.04;
    constexpr double HELD_SECONDS = 1.0;
    const QVXAnalyzerScenario scenario(QVXAnalyzerScenario::Kind::SlowVitalCapacity);
    QVXSVCSourceData trace;
    const int points = int(std::lround((QVXAnalyzerScenario::SvcEnd() + HELD_SECONDS) / POINT_SECONDS));
    for (int point = 1; point <= points; ++point)
    {
        const double time = point * POINT_SECONDS;
        trace.AddTracePoint({scenario.At(time).volumeL, time});
    }
    trace.SetDataState(1);
    return trace;
}

// The SVC screen with the seeded variables in place of the data store's,
// on a controller whose worker is never started: the test plays the
// worker, filling the trace and posting its messages.
class SVCScreen : public QVXSVCDlg
{
public:
    using QVXSVCDlg::QVXSVCDlg;

    // The controller of a cart, without its hardware.
    void GiveController()
    {
        m_controller = std::make_unique<QVXSpiroTestController>(nullptr, &m_bridge);
        m_controller->SetTestParameters(m_context.visit, &m_pending, nullptr, true);
    }
    // The worker stores the manoeuvre's points and posts as it does.
    void Fill(const QVXSVCSourceData& trace) { m_pending.GetSVCSourceData() = trace; }
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        m_bridge.PostMessage(message, wParam, lParam);
        QCoreApplication::sendPostedEvents();
    }
    void Complete(const QVXSVCSourceData& trace)
    {
        Fill(trace);
        Post(QVXTestController::MSG_STATUS, QVXTestController::STATUS_EFFORT_COMPLETE, 0);
    }

protected:
    void LoadVariables(PF_TEST_TYPE) override
    {
        m_variables = SeededVariables(PF_TEST_TYPE_SVC);
        m_variableCount = m_variables.GetCount();
    }
};

inline QVXTestScreenContext ContextFor(PFVisit& visit, QVXStravoRegistry& settings)
{
    QVXTestScreenContext context;
    context.patient = &visit.patient;
    context.visit = &visit.visit;
    context.settings = &settings;
    context.workstation = &visit.workstation;
    return context;
}
// A screen of the test on the visit above, opened as the visit hub opens
// it, with absolute values in its grid and the wall clock in the test's
// hands; the visit hub's stores are counted.
template <class Screen> class ScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        settings.General.nOperatingMode = 1;
        settings.General.nDataDisplayMode = 0;
        m_wall = std::make_shared<QVXTestWallClock>(QVXTestWallClock::FromLocal(2026, 3, 12, 9, 10, 0));
        QVXSetWallClock(m_wall);
    }

    void TearDown() override { QVXSetWallClock(nullptr); }

    std::unique_ptr<Screen> Open(bool newest = true)
    {
        QVXTestScreenContext context = ContextFor(visit, settings);
        context.newestVisit = newest;
        context.storePatientAndVisit = [this]
        {
            ++stores;
            return true;
        };
        auto screen = std::make_unique<Screen>(context);
        screen->SetAvailableArea(QRect(0, 0, 800, 600));
        screen->OnInitDialog();
        screen->show();
        return screen;
    }

    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXStravoRegistry settings;
    std::shared_ptr<QVXTestWallClock> m_wall;
    PFVisit visit;
    int stores = 0;
};
} // namespace pftests
