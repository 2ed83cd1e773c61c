#pragma once

// The workstation program as a user meets it after `make run`: an empty
// data home, the simulated analyzer on a pseudo-terminal beside the program
// (as scripts/run-stravo starts it, paced on the clock as QVXAnalyzerSim
// paces it), and the program's own start with the simulator's options.
// Every message box is a real window, read and answered by clicking. A test
// drives the screens as they open, by clicks and keys, and looks at what
// the user sees. It stores nothing first.
#include "CStravoApp.h"
#include "QVXEffortGrid.h"
#include "QVXFVCDlg.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXSplashscreen.h"
#include "QVXStravoMain.h"
#include "QVXStravoScreens.h"
#include "QVXTestDlg.h"
#include "QVXToolsDlg.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitListDlg.h"
#include "QVXWaitFor.h"

// The simulator names a parameter as Qt names its signal keyword.
#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimulator.h"
#include "QVXSimulatedCart.h"
#include "QVXTestController.h"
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
#include <QCheckBox>
#include <QLabel>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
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
        int gender;            // QVXVisitInfoAPnl::Male or Female
        std::string birthDate; // MM/DD/YYYY
        const char* height;
        const char* weight;
        int race = QVXVisitInfoAPnl::Caucasian;
    };

    StravoProgramRun()
    {
        QVXEnsureApplication();
        m_boxes = std::make_unique<QVXMessageBoxAnswers>();
    }

    void TearDown() override { StopSimulator(); }

    // `QVXAnalyzerSim --type <hwType> --scenario <kind> --on-cart`, running; a speed
    // above 1 plays a long effort in a shorter wait.
    void StartSimulator(QVXAnalyzerScenario::Kind kind, int hwType = DEFAULT_TYPE, double speed = 1.0)
    {
        m_type = hwType;
        QVXSimulatedCart::Options options{hwType, kind};
        options.speed = speed;
        options.onCart = true;
        m_cart = std::make_unique<QVXSimulatedCart>(options);
        ASSERT_TRUE(m_cart->IsReady());
    }

    void StopSimulator() { m_cart.reset(); }
    QVXAnalyzerSimulator& Analyzer() { return m_cart->Analyzer(); }

    // The program as scripts/run-stravo starts it beside the simulator,
    // until its main window closes: the splash screen is touched, the steps
    // run on the visit list, then the program is left the user's way
    // (Tools, Desktop). The program's exit status.
    int RunProgram(const std::function<void(QVXVisitListDlg&)>& steps)
    {
        QStringList arguments;
        if (m_cart)
            arguments << "--simulated-analyzer" << QString::fromStdString(m_cart->AnalyzerPath())
                      << "--simulated-analyzer-type" << QString::number(m_type);
        WhenActive<QVXSplashscreen>(
            [this, steps](QVXSplashscreen& splash)
            {
                m_splashHint = splash.TouchHintLabel() != nullptr
                                   ? splash.TouchHintLabel()->text().toStdString()
                                   : std::string();
                QVXSaveScreen(splash, "StravoFirstStartSplash");
                WhenActive<QVXVisitListDlg>(
                    [this, steps](QVXVisitListDlg& visitList)
                    {
                        steps(visitList);
                        WhenActive<QVXToolsDlg>([](QVXToolsDlg& tools)
                                                { Click(tools.ButtonAt(QVXToolsDlg::Desktop)); });
                        Click(visitList.ToolsButton());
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

    // Runs the action once a modal window of the type is the active one
    // (message boxes before it answered first); gives up after the step
    // limit, and then closes every window so that the program ends.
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
                             ADD_FAILURE() << "No " << Window::staticMetaObject.className()
                                           << " opened; messages: " << ::testing::PrintToString(BoxTexts());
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

    // Until the analyzer waits for the technician's Start.
    static bool WaitForStartAwaited(const QVXTestController& controller)
    {
        return WaitFor(
            [&] { return controller.GetLastStatusCode() == 0 && controller.GetLastStatusParameter() == 32; });
    }

    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A box ticked as a user ticks it: on its square.
    static void Tick(QCheckBox* box)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->text().toStdString();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The entry of a list the user picks, by the code it carries.
    static void Pick(QVXResComboBox* list, int code)
    {
        ASSERT_NE(list, nullptr);
        const int index = list->findData(code);
        ASSERT_GE(index, 0) << code;
        list->setCurrentIndex(index);
    }

    static void EnterPatient(QVXVisitInfoAPnl& page, const NewPatient& patient)
    {
        Type(page.LastNameEdit(), patient.lastName);
        Type(page.FirstNameEdit(), patient.firstName);
        Type(page.IDEdit(), patient.id);
        Pick(page.GenderList(), patient.gender);
        Pick(page.RaceList(), patient.race);
        // The date field is masked: its separators are typed for the user.
        QString digits = QString::fromStdString(patient.birthDate);
        digits.remove('/');
        page.BirthDateEdit()->setFocus();
        page.BirthDateEdit()->setCursorPosition(0);
        QTest::keyClicks(page.BirthDateEdit(), digits);
        Type(page.HeightEdit(), patient.height);
        Type(page.WeightEdit(), patient.weight);
    }

    // A birth date that makes the patient the given age today.
    static std::string BirthDateYearsAgo(int years)
    {
        const std::tm now = QVXGetWallClock().LocalNow();
        // The 29th of February has no twin in most years.
        const int day = now.tm_mon == 1 && now.tm_mday == 29 ? 28 : now.tm_mday;
        char text[40];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.tm_mon + 1, day, now.tm_year + 1900 - years);
        return text;
    }

    // New Patient on the visit list: the hub opens, the patient is typed in
    // and the action runs on the hub, which is left with Back after it.
    void OnNewPatient(QVXVisitListDlg& visitList, const NewPatient& patient,
                      std::function<void(QVXVisitDlg&)> action)
    {
        WhenActive<QVXVisitDlg>(
            [patient, action](QVXVisitDlg& hub)
            {
                EnterPatient(*hub.PatientPanel(), patient);
                action(hub);
                Click(hub.BackButton());
            });
        Click(visitList.NewPatientButton());
    }

    // New Patient on the visit list, the test screen opened from the hub's
    // button; the action runs on the screen, which is closed after it with
    // Back, and so is the hub.
    template <typename Screen>
    void RunOnNewPatient(QVXVisitListDlg& visitList, const NewPatient& patient,
                         QVXVisitDlg::ButtonId hubButton, std::function<void(Screen&)> action)
    {
        OnNewPatient(visitList, patient,
                     [this, hubButton, action](QVXVisitDlg& hub) { OpenFromHub(hub, hubButton, action); });
    }

    // The test screen opened from the hub's button; the action runs on it,
    // then Back closes it.
    template <typename Screen>
    void OpenFromHub(QVXVisitDlg& hub, QVXVisitDlg::ButtonId hubButton, std::function<void(Screen&)> action)
    {
        WhenActive<Screen>(
            [action](Screen& screen)
            {
                action(screen);
                QTest::mouseClick(screen.BackButton(), Qt::LeftButton);
            });
        QTest::mouseClick(hub.Button(hubButton), Qt::LeftButton);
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
                        OpenFromHub(hub, hubButton, action);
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

    // One FVC effort as the technician makes it: Start, the simulated
    // patient blows until the screen says the test may end and on into the
    // next second (a person's Stop comes later than the status: the screen
    // counts the 6 s from the first flow above 0.5 L/s, the effort from its
    // back-extrapolated time zero, a few hundredths later), Start again to
    // stop, and the effort is filed.
    void BlowOneFVCEffort(QVXFVCDlg& screen)
    {
        bool endOfTest = false;
        bool secondAfter = false;
        bool finished = false;
        QMetaObject::Connection seen = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&endOfTest, &secondAfter](int code, int parameter)
            {
                if (code == 2 && parameter == 11 && endOfTest)
                    secondAfter = true;
                if (code == 2 && parameter == 7)
                    endOfTest = true;
            },
            Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen, [&finished] { finished = true; });
        Click(screen.StartButton());
        EXPECT_TRUE(WaitFor([&] { return secondAfter; })) << ::testing::PrintToString(BoxTexts());
        Click(screen.StartButton());
        EXPECT_TRUE(WaitFor([&] { return finished && !screen.IsAcquiring(); }));
        QObject::disconnect(seen);
        QObject::disconnect(done);
    }

    // The grid column whose heading is the variable's name; 0 when none.
    static int GridColumn(QVXTestDlg& screen, const std::string& heading)
    {
        for (int column = QVXTestDlg::FIRST_VARIABLE_COLUMN; column <= screen.LastVariableColumn(); ++column)
            if (screen.Grid()->GetCellText(column, QVXTestDlg::HEADER_ROW) == heading)
                return column;
        return 0;
    }

    // The texts of every message box the program showed.
    const std::vector<std::string>& BoxTexts() const { return m_boxes->Texts(); }

    // Message boxes shown but those the test expects.
    std::vector<std::string> UnexpectedMessages(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> unexpected;
        for (const std::string& text : BoxTexts())
        {
            bool known = false;
            for (const std::string& each : expected)
                known = known || text.find(each) != std::string::npos;
            if (!known)
                unexpected.push_back(text);
        }
        return unexpected;
    }

    // A fresh, empty data home and user settings, as `make run` starts on.
    QVXFreshSettings m_settings;
    std::unique_ptr<QVXMessageBoxAnswers> m_boxes;
    int m_type = DEFAULT_TYPE;
    std::unique_ptr<QVXSimulatedCart> m_cart;
    QTimer* m_closer = nullptr;
    // What the splash said on the screen.
    std::string m_splashHint;
};
