#pragma once

// The workstation program as a user meets it after `make run`: an empty
// data home, the simulated analyzer on a pseudo-terminal beside the program
// (as scripts/run-stravo starts it), and the program's own start with the
// simulator's options. The test drives each screen as it opens, by clicks
// and keys, and every message box is a real window that is read and
// answered by clicking. It stores nothing first.
#include "QVXFVCDlg.h"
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
#pragma pop_macro("signals")
#include "QVXClock.h"
#include "QVXEffortGrid.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXResComboBox.h"
#include "QVXTestFolder.h"
#include "QVXUIHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

class StravoFirstStartRun : public testing::Test
{
protected:
    static constexpr int SIMULATED_TYPE = 21;
    // The longest a step may take before the test gives up on it.
    static constexpr int STEP_LIMIT_MS = 60000;

    struct NewPatient
    {
        const char* lastName;
        const char* firstName;
        const char* id;
        int gender;            // QVXVisitInfoAPnl::Male or Female
        int race;              // QVXVisitInfoAPnl::Caucasian ...
        std::string birthDate; // MM/DD/YYYY
        const char* height;    // in the program's height unit (inches at first)
        const char* weight;    // in its weight unit (pounds at first)
    };

    void SetUp() override
    {
        QVXEnsureApplication();
        m_answers = std::make_unique<QVXMessageBoxAnswers>();
    }

    void TearDown() override
    {
        StopSimulator();
        m_answers.reset();
    }

    // The simulated analyzer on its pseudo-terminal, streaming on its own
    // clock as the simulator program does.
    void StartSimulator(QVXAnalyzerScenario::Kind kind)
    {
        m_cart = std::make_unique<QVXSimulatedCart>(QVXSimulatedCart::Options{SIMULATED_TYPE, kind});
        ASSERT_TRUE(m_cart->IsReady());
    }

    void StopSimulator() { m_cart.reset(); }

    // The program's whole run, as `make run` starts it: the splash is
    // touched, the action runs on the visit list, and the program is left
    // through Tools, Desktop. The program's exit status.
    int RunProgram(std::function<void(QVXVisitListDlg&)> onVisitList)
    {
        WhenShown<QVXSplashscreen>(
            [this, onVisitList](QVXSplashscreen& splash)
            {
                m_splashHint = splash.TouchHintLabel() != nullptr
                                   ? splash.TouchHintLabel()->text().toStdString()
                                   : std::string();
                QVXSaveScreen(splash, "StravoFirstStartSplash");
                WhenShown<QVXVisitListDlg>(
                    [this, onVisitList](QVXVisitListDlg& visitList)
                    {
                        onVisitList(visitList);
                        // The way a user leaves the program: Tools, Desktop.
                        WhenShown<QVXToolsDlg>([](QVXToolsDlg& tools)
                                               { Click(tools.ButtonAt(QVXToolsDlg::Desktop)); });
                        Click(visitList.ToolsButton());
                    });
                QTest::mouseClick(splash.PictureButton(), Qt::LeftButton);
            });
        // The program's message boxes replace the default hooks; the next
        // test in this process gets them back.
        const QVXUIHooks before = QVXSetUIHooks(QVXUIHooks{});
        QVXSetUIHooks(before);
        QStringList arguments;
        if (m_cart)
            arguments << "--simulated-analyzer" << QString::fromStdString(m_cart->AnalyzerPath())
                      << "--simulated-analyzer-type" << QString::number(SIMULATED_TYPE);
        const int status = QVXStravoMain(arguments);
        QVXSetUIHooks(before);
        m_unwinding.reset();
        return status;
    }

    // Runs the action on the next modal screen of the type once it is the
    // active one (message boxes before it answered first); a screen that
    // never comes fails the test and unwinds the program.
    template <typename Screen> void WhenShown(std::function<void(Screen&)> action)
    {
        auto* poll = new QTimer(qApp);
        const auto start = std::chrono::steady_clock::now();
        QObject::connect(poll, &QTimer::timeout, qApp,
                         [this, poll, start, action]
                         {
                             auto* screen = qobject_cast<Screen*>(QApplication::activeModalWidget());
                             if (screen != nullptr && screen->isVisible())
                             {
                                 poll->stop();
                                 poll->deleteLater();
                                 action(*screen);
                                 return;
                             }
                             if (std::chrono::steady_clock::now() - start >
                                 std::chrono::milliseconds(STEP_LIMIT_MS))
                             {
                                 poll->stop();
                                 poll->deleteLater();
                                 ADD_FAILURE() << typeid(Screen).name() << " never opened; messages: "
                                               << ::testing::PrintToString(m_answers->Texts());
                                 Unwind();
                             }
                         });
        poll->start(10);
    }

    // Closes every screen from the top down, so that a failed test ends.
    void Unwind()
    {
        if (m_unwinding)
            return;
        m_unwinding = std::make_unique<QTimer>();
        QObject::connect(m_unwinding.get(), &QTimer::timeout, qApp,
                         []
                         {
                             if (QWidget* modal = QApplication::activeModalWidget())
                                 if (auto* dialog = qobject_cast<QDialog*>(modal))
                                     dialog->reject();
                         });
        m_unwinding->start(50);
    }

    static bool WaitFor(const std::function<bool()>& condition)
    {
        return QVXWaitFor(condition, STEP_LIMIT_MS);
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

    // The patient page of a new patient's visit hub, typed in.
    static void EnterPatient(QVXVisitDlg& hub, const NewPatient& patient)
    {
        QVXVisitInfoAPnl& page = *hub.PatientPanel();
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
        WhenShown<QVXVisitDlg>(
            [patient, action](QVXVisitDlg& hub)
            {
                EnterPatient(hub, patient);
                action(hub);
                Click(hub.BackButton());
            });
        Click(visitList.NewPatientButton());
    }

    // One FVC effort as the technician makes it: Start, the simulated
    // patient blows until the screen says the test may end, Start again to
    // stop, and the effort is filed.
    void BlowOneFVCEffort(QVXFVCDlg& screen)
    {
        bool endOfTest = false;
        bool finished = false;
        QMetaObject::Connection seen = QObject::connect(
            &screen.Bridge(), &QVXTestBridge::Status, &screen,
            [&endOfTest](int code, int parameter)
            {
                if (code == 2 && parameter == 7)
                    endOfTest = true;
            },
            Qt::QueuedConnection);
        QMetaObject::Connection done =
            QObject::connect(&screen, &QVXFVCDlg::EffortFinished, &screen, [&finished] { finished = true; });
        Click(screen.StartButton());
        EXPECT_TRUE(WaitFor([&] { return endOfTest; })) << ::testing::PrintToString(m_answers->Texts());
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

    // Message boxes shown but those the test expects.
    std::vector<std::string> UnexpectedMessages(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> unexpected;
        for (const std::string& text : m_answers->Texts())
        {
            bool known = false;
            for (const std::string& each : expected)
                known = known || text.find(each) != std::string::npos;
            if (!known)
                unexpected.push_back(text);
        }
        return unexpected;
    }

    // An empty data home, as `make run` makes it.
    QVXFreshSettings m_home;
    std::unique_ptr<QVXMessageBoxAnswers> m_answers;
    std::unique_ptr<QVXSimulatedCart> m_cart;
    std::unique_ptr<QTimer> m_unwinding;
    // What the splash said on the screen.
    std::string m_splashHint;
};
