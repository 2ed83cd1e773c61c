#pragma once

// The workstation program on the simulated cart, started as `make run`
// starts it: an empty data home, the simulated analyzer set up as the
// program QVXAnalyzerSim sets it up and paced on the clock as it paces it,
// on a pseudo-terminal read by the real I/O manager, and the program's own
// start with the simulator's options. Every message box is a real window,
// read and answered by clicking. A test drives the screens as they open,
// as a user would, and looks at what the user sees.
#include "CStravoApp.h"
#include "QVXEffortGrid.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXSplashscreen.h"
#include "QVXStravoMain.h"
#include "QVXStravoScreens.h"
#include "QVXTestDlg.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitListDlg.h"
#include "QVXWaitFor.h"

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimulator.h"
#include "QVXSimulatedCart.h"
#pragma pop_macro("signals")
#include "QVXClock.h"
#include "QVXIOMan.h"
#include "QVXOleDateTime.h"
#include "QVXPFEffortsCollection.h"
#include "QVXResComboBox.h"
#include "QVXTestFolder.h"
#include "QVXUIHooks.h"
#include "QVXVKTR.h"
#include "QVXVTKSpreadSheet.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class StravoProgramRun : public testing::Test
{
protected:
    // The simulated analyzer `make run` starts (QVX_SIM_TYPE's default):
    // the pulmonary cart, with room sensors and no-flow solenoids.
    static constexpr int DEFAULT_TYPE = 30;
    // The longest a step may take before the test gives up on it.
    static constexpr int STEP_LIMIT_MS = 60000;

    // As the patient page takes it, in the units of a fresh data home
    // (inches and pounds).
    struct NewPatient
    {
        const char* lastName;
        const char* firstName;
        const char* id;
        int gender;
        const char* birthDate;
        const char* heightInches;
        const char* weightPounds;
    };

    StravoProgramRun()
    {
        QVXEnsureApplication();
        m_boxes = std::make_unique<QVXMessageBoxAnswers>();
    }

    void TearDown() override { StopSimulator(); }

    // `QVXAnalyzerSim --type <hwType> --scenario <kind>`, running.
    void StartSimulator(QVXAnalyzerScenario::Kind kind, int hwType = DEFAULT_TYPE)
    {
        m_type = hwType;
        m_cart = std::make_unique<QVXSimulatedCart>(QVXSimulatedCart::Options{hwType, kind});
        ASSERT_TRUE(m_cart->IsReady());
    }

    void StopSimulator() { m_cart.reset(); }
    QVXAnalyzerSimulator& Analyzer() { return m_cart->Analyzer(); }

    // The program as scripts/run-stravo starts it beside the simulator,
    // until its main window closes: the splash screen is touched, the steps
    // run on the visit list, then the window is closed. The program's exit
    // status.
    int RunProgram(const std::function<void(QVXVisitListDlg&)>& steps)
    {
        const QStringList arguments{"--simulated-analyzer", QString::fromStdString(m_cart->AnalyzerPath()),
                                    "--simulated-analyzer-type", QString::number(m_type)};
        WhenActive<QVXSplashscreen>(
            [this, steps](QVXSplashscreen& splash)
            {
                WhenActive<QVXVisitListDlg>(
                    [steps](QVXVisitListDlg& visitList)
                    {
                        steps(visitList);
                        visitList.close();
                    });
                QTest::mouseClick(splash.PictureButton(), Qt::LeftButton);
            });
        // The program's hooks go when it ends: the next test starts without.
        const QVXUIHooks before = QVXSetUIHooks(QVXUIHooks{});
        const int status = QVXStravoMain(arguments);
        QVXSetUIHooks(before);
        delete m_closer;
        m_closer = nullptr;
        return status;
    }

    // Runs the action once a modal window of the type is the active one;
    // gives up after the step limit, and then closes every window so that
    // the program ends.
    template <typename Window> void WhenActive(std::function<void(Window&)> action)
    {
        auto* poll = new QTimer;
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll,
                         [this, poll, waited, action]
                         {
                             auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
                             if (window != nullptr && window->isVisible())
                             {
                                 poll->stop();
                                 poll->deleteLater();
                                 action(*window);
                                 return;
                             }
                             if ((*waited += poll->interval()) < STEP_LIMIT_MS)
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             ADD_FAILURE() << "No " << Window::staticMetaObject.className() << " opened.";
                             CloseEverything();
                         });
        poll->start(5);
    }

    // After a failure: every window the program opens is closed, so that it
    // ends and the test can report.
    void CloseEverything()
    {
        if (m_closer != nullptr)
            return;
        m_closer = new QTimer;
        QObject::connect(m_closer, &QTimer::timeout, m_closer,
                         []
                         {
                             if (QWidget* window = QApplication::activeModalWidget())
                                 window->close();
                         });
        m_closer->start(100);
    }

    // Runs the event loop until the condition holds or the step limit ends
    // the wait; the condition's answer.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        return QVXWaitFor(condition, STEP_LIMIT_MS);
    }

    static void Type(QLineEdit* edit, const char* text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    static void EnterPatient(QVXVisitInfoAPnl& page, const NewPatient& patient)
    {
        Type(page.LastNameEdit(), patient.lastName);
        Type(page.FirstNameEdit(), patient.firstName);
        Type(page.IDEdit(), patient.id);
        page.GenderList()->SelectItemByData(patient.gender);
        page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
        Type(page.BirthDateEdit(), patient.birthDate);
        Type(page.HeightEdit(), patient.heightInches);
        Type(page.WeightEdit(), patient.weightPounds);
    }

    // New Patient on the visit list: the patient entered on the visit hub,
    // the test screen opened from the hub's button; the action runs on the
    // screen, which is closed after it with Back, and so is the hub.
    template <typename Screen>
    void RunOnNewPatient(QVXVisitListDlg& visitList, const NewPatient& patient,
                         QVXVisitDlg::ButtonId hubButton, std::function<void(Screen&)> action)
    {
        WhenActive<QVXVisitDlg>(
            [this, patient, hubButton, action](QVXVisitDlg& hub)
            {
                EnterPatient(*hub.PatientPanel(), patient);
                WhenActive<Screen>(
                    [action](Screen& screen)
                    {
                        action(screen);
                        QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
                    });
                QTest::mouseClick(hub.Button(hubButton), Qt::LeftButton);
                QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_BACK), Qt::LeftButton);
            });
        QTest::mouseClick(visitList.NewPatientButton(), Qt::LeftButton);
    }

    // The program started again: the one stored visit opened from the
    // visit list and the test screen from the hub's button; the action runs
    // on the screen, then the program closes.
    template <typename Screen>
    void RunOnReopenedVisit(QVXVisitDlg::ButtonId hubButton, std::function<void(Screen&)> action)
    {
        RunProgram(
            [this, hubButton, action](QVXVisitListDlg& visitList)
            {
                ASSERT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 1);
                const QRect firstRow = visitList.Grid()->visualRect(visitList.Grid()->model()->index(1, 2));
                QTest::mouseClick(visitList.Grid()->viewport(), Qt::LeftButton, {}, firstRow.center());
                WhenActive<QVXVisitDlg>(
                    [this, hubButton, action](QVXVisitDlg& hub)
                    {
                        WhenActive<Screen>(
                            [action](Screen& screen)
                            {
                                action(screen);
                                QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
                            });
                        QTest::mouseClick(hub.Button(hubButton), Qt::LeftButton);
                        QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_BACK), Qt::LeftButton);
                    });
                QTest::mouseClick(visitList.OpenVisitButton(), Qt::LeftButton);
            });
    }

    // Label and value cells of the rows below the predicted row.
    static std::vector<std::vector<std::string>> GridTexts(QVXTestDlg& screen)
    {
        std::vector<std::vector<std::string>> rows;
        for (int row = 3; row <= screen.Grid()->GetRowCount(); ++row)
        {
            std::vector<std::string> texts;
            for (int column = 1; column <= screen.LastVariableColumn(); ++column)
                texts.push_back(screen.Grid()->GetCellText(column, row));
            rows.push_back(texts);
        }
        return rows;
    }

    // The variables of every measured and best-of effort, in order, then
    // its selection and kind (a store may add the predicted rows).
    static std::vector<std::vector<double>> EffortValues(QVXPFEffortsCollection& efforts,
                                                         const std::vector<int>& variableIds)
    {
        std::vector<std::vector<double>> values;
        for (int index = 0; index < efforts.GetCount(); ++index)
        {
            const QVXPFEffort* effort = efforts.GetItem(index);
            if (!QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()))
                continue;
            std::vector<double> row;
            for (int id : variableIds)
                row.push_back(effort->GetVariable(id));
            row.push_back(effort->IsSelected(0) ? 1.0 : 0.0);
            row.push_back(double(effort->GetEffortTypeID()));
            values.push_back(row);
        }
        return values;
    }

    static void ExpectSameValues(const std::vector<std::vector<double>>& reopened,
                                 const std::vector<std::vector<double>>& stored)
    {
        ASSERT_EQ(reopened.size(), stored.size());
        for (size_t effort = 0; effort < stored.size(); ++effort)
        {
            ASSERT_EQ(reopened[effort].size(), stored[effort].size()) << effort;
            for (size_t value = 0; value < stored[effort].size(); ++value)
                EXPECT_NEAR(reopened[effort][value], stored[effort][value], 1e-6) << effort << ", " << value;
        }
    }

    // The texts of every message box the program showed.
    const std::vector<std::string>& BoxTexts() const { return m_boxes->Texts(); }

    // A fresh, empty data home and user settings, as `make run` starts on.
    QVXFreshSettings m_settings;
    std::unique_ptr<QVXMessageBoxAnswers> m_boxes;
    int m_type = DEFAULT_TYPE;
    std::unique_ptr<QVXSimulatedCart> m_cart;
    QTimer* m_closer = nullptr;
};

