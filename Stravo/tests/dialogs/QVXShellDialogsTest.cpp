/*
 * Exercises the status box, the splash picture, the timer wrapper and the site, units and comments
 * pages one at a time, each built directly in a test body. A page test calls OnInitDialog, changes
 * the controls and then calls OnBack or OnApply, which settles whether the change is kept. Site
 * and unit changes are read back from the data store or the settings, so a value that only reached
 * memory does not pass. Each of the three pages is also left once untouched, to show that merely
 * opening it changes nothing. The fixture gives every test its own settings and catches the
 * message boxes.
 */
#include "QVXCommentsDlg.h"
#include "QVXSiteDlg.h"
#include "QVXSplashscreen.h"
#include "QVXStatusDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXStravoStrings.h"
#include "QVXTimer.h"
#include "QVXUnitsDlg.h"

#include "QVXCapturedMessages.h"
#include "QVXDataStore.h"
#include "QVXResComboBox.h"
#include "QVXSettingsHive.h"
#include "QVXSite.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"
#include "QVXWorkstation.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class QVXShellDialogsTest : public testing::Test
{
protected:
    // Qt widgets need an application object before they are constructed. GoogleTest builds the
    // fixture's members before SetUp runs, so a member that is itself a widget would come too
    // early.
    void SetUp() override { QVXEnsureApplication(); }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
};
} // namespace

TEST_F(QVXShellDialogsTest, TheStatusBoxShowsTheLastText)
{
    QVXStatusDlg status;
    status.SetText("\nReading pressure, temperature, and humidity ...", QVXStatusDlg::AlignCenter);
    // The second text must replace the first, not follow it. The checks use endsWith because the
    // texts begin with line breaks.
    status.SetText("\n\rPrinting report ...", QVXStatusDlg::AlignCenter);
    EXPECT_TRUE(status.isVisible());
    EXPECT_TRUE(status.Text().endsWith("Printing report ..."));
    EXPECT_FALSE(status.Text().contains("Reading"));
    QVXSaveScreen(status, "QVXStatusDlg");
}

TEST_F(QVXShellDialogsTest, TheStatusBoxShowsAShellTextById)
{
    QVXStatusDlg status;
    EXPECT_FALSE(status.isVisible());
    // The box is checked as hidden just before, so this call alone, with a text id instead of a
    // string, must both look up the text and show the box.
    status.SetText(IDS_HUB_CALCULATING_PREDICTEDS, QVXStatusDlg::AlignCenter);
    EXPECT_TRUE(status.isVisible());
    EXPECT_TRUE(status.Text().endsWith("Calculating predicteds ...")) << status.Text().toStdString();
}

TEST_F(QVXShellDialogsTest, TouchingTheSplashPictureClosesIt)
{
    QVXSplashscreen splash(false);
    splash.show();
    EXPECT_EQ(splash.pos(), QPoint(0, 0));
    EXPECT_EQ(splash.TouchHintLabel()->text(), "Touch the screen to start");
    EXPECT_TRUE(splash.TouchHintLabel()->isVisible());
    QVXSaveScreen(splash, "QVXSplashscreen");
    // A touch on the words closes it too: the window finds what lies there.
    QTest::mouseClick(splash.windowHandle(), Qt::LeftButton, {},
                      splash.TouchHintLabel()->geometry().center());
    ASSERT_EQ(splash.result(), QDialog::Accepted);
    // Shown again so that the picture button has an open window to close; the first touch went
    // through the window to the words instead.
    splash.show();
    splash.PictureButton()->click();
    EXPECT_EQ(splash.result(), QDialog::Accepted);
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(QVXShellDialogsTest, TimersRestartAndOutliveTheirOwner)
{
    // Held by a unique_ptr so that the test can destroy the owner while the timer object lives on.
    auto owner = std::make_unique<QObject>();
    QVXTimer timer(owner.get(), 7);
    const int first = timer.Start(100);
    EXPECT_NE(first, 0);
    const int second = timer.Start(250); // replaces the running one
    EXPECT_NE(second, 0);
    EXPECT_EQ(timer.GetHandle(), second);
    // Stopping must clear the handle, as zero is what tells a stopped timer from a running one.
    timer.Stop(false);
    EXPECT_EQ(timer.GetHandle(), 0);

    // Started once more so that a timer is running when its owner is destroyed. Stop must then get
    // by without the owner and still clear the handle.
    timer.Start(100);
    owner.reset();
    timer.Stop(true); // the owner is gone: nothing to kill
    EXPECT_EQ(timer.GetHandle(), 0);
}

TEST_F(QVXShellDialogsTest, TheSiteNeedsANameBeforeItIsStored)
{
    QVXDataStore dataStore;
    ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
    QVXSite site;
    site.SetSiteName("North Clinic");
    site.SetSiteDivision("Pulmonary");

    {
        // Opened and left without a change: nothing is stored.
        QVXSiteDlg dialog(dataStore, site);
        // Called by hand because this dialog is never shown. The site already has a name and a
        // division in memory, yet leaving the page untouched must not store it.
        dialog.OnInitDialog();
        dialog.OnBack();
        EXPECT_FALSE(site.Exists());
    }

    QVXSiteDlg dialog(dataStore, site);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(dialog.SiteNameEdit()->text(), "North Clinic");
    QVXSaveScreen(dialog, "QVXSiteDlg");
    dialog.SiteNameEdit()->clear();
    // QLineEdit emits textEdited only for a user's typing, not for clear or setText, so the signal
    // is raised by hand to stand for the technician's edit.
    dialog.SiteNameEdit()->textEdited("");
    dialog.OnBack();
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{"Site Name is required!"});
    EXPECT_TRUE(dialog.isVisible());

    // The refused Back left this same dialog open, so the correction goes on from there. The edit
    // was already signalled above and is not signalled again.
    dialog.SiteNameEdit()->setText("South Clinic");
    dialog.OnBack();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(site.Exists());
    // A second object, given nothing but the key, so that the name and division compared below can
    // only come from the database.
    QVXSite stored;
    stored.GetKey() = site.GetKey();
    ASSERT_EQ(dataStore.Load(&stored), DS_LOAD_SUCCESS);
    EXPECT_EQ(stored.GetSiteName(), "South Clinic");
    EXPECT_EQ(stored.GetSiteDivision(), "Pulmonary");
}

// A database several clinics' carts share: this cart and two others at
// "Main Lab", a fourth at "Annex". Each road types on this cart's page.
TEST_F(QVXShellDialogsTest, TheSitePageChangesASiteOtherWorkstationsNameOnlyAfterAQuestion)
{
    // One row of the table: what is typed, how the question is answered and what must follow.
    // asked and stays are independent, since a No can still lead to a name that is refused.
    struct Road
    {
        const char* what;
        bool shared;          // this cart's site is Main Lab, else a site of its own
        const char* typed;    // the site name typed
        QVX_MB_ANSWER answer; // to the question, where one comes
        bool asked;
        bool stays; // refused: the page stays open
        const char* siteAfter;
        bool newSite; // this cart's site is a new one
    };
    // Names are compared without regard to case: "annex" collides with "Annex". In the last row No
    // asks for a site of its own, but "MAIN LAB" is still the shared site's name, so the question
    // is followed by a refusal.
    const Road roads[] = {
        {"own site renamed", false, "North Clinic", QVX_IDOK, false, false, "North Clinic", false},
        {"shared site, this cart alone", true, "Annex West", QVX_IDNO, true, false, "Annex West", true},
        {"shared site renamed for all", true, "Main Lab East", QVX_IDYES, true, false, "Main Lab East",
         false},
        {"a name another site holds", true, "annex", QVX_IDOK, false, true, "Main Lab", false},
        {"own site, another's name", false, "Main Lab", QVX_IDOK, false, true, "Own Lab", false},
        {"this cart alone, the shared name", true, "MAIN LAB", QVX_IDNO, true, true, "Main Lab", false},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        // Each row gets its own settings, message list and database, so sites stored or renamed by
        // one row cannot collide with names in the next.
        QVXFreshSettings fresh;
        QVXCapturedMessages messages;
        QVXDataStore dataStore;
        ASSERT_EQ(dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << dataStore.GetLastError();
        // Returns the site after storing it, because its key is needed to tie workstations to it
        // and to load it again later.
        const auto storeSite = [&](const char* name)
        {
            QVXSite site;
            site.SetSiteName(name);
            site.SetSiteDivision("Pulmonary");
            EXPECT_EQ(dataStore.Store(&site), DS_STORE_SUCCESS);
            return site;
        };
        const auto storeWorkstation = [&](const char* name, const QVXSite& site)
        {
            QVXWorkstation workstation;
            workstation.SetName(name);
            workstation.SetSiteKey(site.GetKey());
            EXPECT_EQ(dataStore.Store(&workstation), DS_STORE_SUCCESS);
            return workstation;
        };
        const QVXSite mainLab = storeSite("Main Lab");
        const QVXSite annex = storeSite("Annex");
        storeWorkstation("CART-2", mainLab);
        storeWorkstation("CART-3", mainLab);
        storeWorkstation("CART-4", annex);
        // A shared site is a copy of mainLab with the same key. The dialog changes the copy, while
        // mainLab keeps the key needed for the checks at the end.
        QVXSite site = road.shared ? mainLab : storeSite("Own Lab");
        // On the shared rows this makes three workstations at Main Lab, CART-1 to CART-3, which
        // gives the question its "2 other" and "all 3".
        QVXWorkstation workstation = storeWorkstation("CART-1", site);

        QVXSiteDlg dialog(dataStore, site, &workstation);
        dialog.OnInitDialog();
        dialog.show();
        // The answer has to be waiting before OnBack, which raises the box. Rows without a
        // question pass QVX_IDOK.
        messages.AnswerNext(road.answer);
        dialog.SiteNameEdit()->setText(road.typed);
        emit dialog.SiteNameEdit()->textEdited(road.typed);
        dialog.OnBack();

        const std::vector<std::string> texts = messages.BoxTexts();
        const std::string question =
            "The site \"Main Lab\" is also the site of 2 other workstations: its name and "
            "division head their visits and reports too.\n\nYes: change it for all 3 "
            "workstations.\nNo: make \"" +
            std::string(road.typed) + "\" a site of this workstation alone.";
        // Compared with asked in both directions: a missing question fails the row, and so does
        // one that was not expected.
        EXPECT_EQ(!texts.empty() && texts.front() == question, road.asked) << testing::PrintToString(texts);
        // Each flag counts as 0 or 1: a plain rename expects no box, the "MAIN LAB" row 1 + 1 = 2.
        // Being an ASSERT, it also ensures that texts.back() below has an element to read.
        ASSERT_EQ(texts.size(), size_t(road.asked) + size_t(road.stays)) << testing::PrintToString(texts);
        if (road.stays)
        {
            // The refusal quotes the name as typed, so "annex" appears in it and not the stored
            // "Annex".
            EXPECT_EQ(texts.back(), "Another site is named \"" + std::string(road.typed) +
                                        "\" already.\n\nEnter a Site Name no other site has.");
        }
        EXPECT_EQ(dialog.isVisible(), road.stays);

        // What this cart heads its reports with, and where it is stored.
        EXPECT_EQ(site.GetSiteName(), road.siteAfter);
        QVXWorkstation stored;
        stored.SetKey(workstation.GetKey());
        ASSERT_EQ(dataStore.Load(&stored, 0), DS_LOAD_SUCCESS);
        // Both the stored workstation and the one in memory must point to the site now in use;
        // otherwise the cart would return to its former site at the next load.
        EXPECT_EQ(stored.GetSiteKey(), site.GetKey());
        EXPECT_EQ(workstation.GetSiteKey(), site.GetKey());
        QVXSite storedSite;
        storedSite.GetKey() = site.GetKey();
        ASSERT_EQ(dataStore.Load(&storedSite), DS_LOAD_SUCCESS);
        EXPECT_EQ(storedSite.GetSiteName(), road.siteAfter);
        if (road.newSite)
        {
            // Answering No must create a separate site under a new key, with the division carried
            // over from the shared one.
            EXPECT_NE(site.GetKey(), mainLab.GetKey());
            EXPECT_EQ(site.GetSiteDivision(), "Pulmonary");
        }

        // The other carts' sites: Main Lab changes only after a Yes.
        QVXSite otherSite;
        otherSite.GetKey() = mainLab.GetKey();
        ASSERT_EQ(dataStore.Load(&otherSite), DS_LOAD_SUCCESS);
        // Only the "Main Lab East" row answers Yes, so only there does the shared site take the
        // typed name.
        EXPECT_EQ(otherSite.GetSiteName(), road.answer == QVX_IDYES ? road.typed : "Main Lab");
        // Emptied before it is used again, so that nothing loaded for Main Lab can pass for
        // Annex's data.
        otherSite.Clear();
        otherSite.GetKey() = annex.GetKey();
        ASSERT_EQ(dataStore.Load(&otherSite), DS_LOAD_SUCCESS);
        EXPECT_EQ(otherSite.GetSiteName(), "Annex");
    }
}

TEST_F(QVXShellDialogsTest, TheUnitListsFollowTheHardwareAndStoreTheChoice)
{
    struct Case
    {
        int hardwareType;
        bool conductance;
        bool speed;
    };
    // Type 20 shows the specific conductance list, type 49 the speed list and type 32 neither.
    for (const Case& each : {Case{20, true, false}, Case{49, false, true}, Case{32, false, false}})
    {
        QVXStravoRegistry settings;
        settings.Load();
        settings.nHardwareType = each.hardwareType;
        QVXUnitsDlg dialog(settings);
        dialog.OnInitDialog();
        // The dialog is never shown here, so isVisible would be false for every control.
        // isVisibleTo tells whether the control would appear once the dialog did.
        EXPECT_EQ(dialog.List(QVXUnitsDlg::SpecificConductance)->isVisibleTo(&dialog), each.conductance);
        EXPECT_EQ(dialog.Label(QVXUnitsDlg::SpecificConductance)->isVisibleTo(&dialog), each.conductance);
        EXPECT_EQ(dialog.List(QVXUnitsDlg::Speed)->isVisibleTo(&dialog), each.speed);
    }

    QVXStravoRegistry settings;
    settings.Load();
    // Set in memory only, so memory and the settings file differ: the list shows torr for 4 while
    // the file holds 0. Finding 0 after OnApply proves that an untouched page writes nothing.
    settings.PressureUnit = 4;
    {
        // Left without a change: the settings file keeps its value.
        QVXUnitsDlg dialog(settings);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.List(QVXUnitsDlg::BarometricPressure)->currentText(), "torr");
        dialog.OnApply();
        QVXSettingsValue stored;
        QVXMachineSettings()->QueryValue("SoftWare\\Velorant\\Common", "Pressure Unit", stored);
        EXPECT_EQ(stored, QVXSettingsValue::DWord(0));
    }
    QVXUnitsDlg dialog(settings);
    dialog.OnInitDialog();
    dialog.show();
    QVXSaveScreen(dialog, "QVXUnitsDlg");
    // Choosing kPa must turn the 4 in memory into 2, and OnApply must write the same 2 to the
    // settings file.
    dialog.List(QVXUnitsDlg::BarometricPressure)->SelectItemByName("kPa");
    dialog.OnApply();
    EXPECT_EQ(settings.PressureUnit, 2);
    QVXSettingsValue stored;
    QVXMachineSettings()->QueryValue("SoftWare\\Velorant\\Common", "Pressure Unit", stored);
    EXPECT_EQ(stored, QVXSettingsValue::DWord(2));
}

TEST_F(QVXShellDialogsTest, CommentsChangeTheVisitOnlyWhenTyped)
{
    QVXVisit visit;
    visit.SetPostComm("Good effort.");
    // Cleared so that a modified flag seen later comes from the dialog and not from this
    // preparation.
    visit.SetModified(false);
    {
        QVXCommentsDlg dialog(visit);
        dialog.OnInitDialog();
        dialog.OnBack();
        EXPECT_FALSE(visit.IsModified());
    }
    QVXCommentsDlg dialog(visit);
    dialog.OnInitDialog();
    dialog.show();
    QVXSaveScreen(dialog, "QVXCommentsDlg");
    // No signal is raised by hand here: unlike QLineEdit's textEdited, the textChanged of
    // QPlainTextEdit is also emitted when the text is set by code.
    dialog.CommentsEdit()->setPlainText("Good effort.\nRepeat after bronchodilator.");
    dialog.OnBack();
    EXPECT_TRUE(visit.IsModified());
    EXPECT_EQ(visit.GetPostComm(), "Good effort.\nRepeat after bronchodilator.");
}
