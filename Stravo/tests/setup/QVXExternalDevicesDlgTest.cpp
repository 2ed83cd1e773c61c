/*
 * Drives the external devices screen against a patient database seeded with a few device models,
 * and checks what its lists offer, which ports it refuses and what leaving it does. Each test
 * opens the page through the fixture, changes choices or port texts, then calls OnBack, the step
 * that validates, saves and attaches. Attaching goes through a callback that counts the call and
 * passes it on to the application, whose fake instruments record each port request. Results are
 * read from the settings, the message boxes, that count and those requests.
 */
#include "QVXExternalDevicesDlg.h"

#include "QVXPredSetupFixture.h"
#include "QVXUpDown.h"

#include "QVXDbValue.h"

#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

namespace
{
// Two numberings are in use: the models are ExternalDeviceID values, as chosen in the lists and
// kept in the settings, while the hardware types are what the instrument requests and
// GetDeviceHwType report. The Ergoline is model 56 but hardware type 47.
constexpr int BIKE_MODEL = 56;
constexpr int OXIMETER_MODEL = 8;
constexpr int OTHER_OXIMETER_MODEL = 12;
constexpr int BIKE_HARDWARE_TYPE = 47;
constexpr int OXIMETER_HARDWARE_TYPE = 25;

class QVXExternalDevicesDlgTest : public QVXPredSetupFixture
{
protected:
    void SetUp() override
    {
        QVXPredSetupFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the inserts would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        struct Model
        {
            int id;
            const char* name;
            int type;
            int baud;
        };
        // Two rows share type 1 and two share type 5, so the tests can tell a choice by type from
        // a choice by model.
        const Model models[] = {
            {BIKE_MODEL, "Ergoline", 1, 9600},
            {15, "Trackmaster", 2, 4800},
            {9, "Chest strap", 3, 0},
            {OXIMETER_MODEL, "Nonin", 5, 9600},
            {OTHER_OXIMETER_MODEL, "Masimo", 5, 9600},
            {30, "Unwired bike", 1, 0},
        };
        for (const Model& model : models)
            ASSERT_TRUE(DataStore().GetPatientDatabase()->Execute(
                "INSERT INTO ExternalDevice (ExternalDeviceID, ExternalDeviceName, ExternalDeviceType, "
                "ExternalDeviceBaudRate) VALUES (?, ?, ?, ?)",
                {QVXDbValue::Int32(model.id), QVXDbValue::Text(model.name), QVXDbValue::Int32(model.type),
                 QVXDbValue::Int32(model.baud)}));
    }

    // The callback captures the fixture, so a page must not outlive the test that opened it.
    // Values the page should open with have to be in the settings before this call.
    std::unique_ptr<QVXExternalDevicesDlg> Open()
    {
        auto page = std::make_unique<QVXExternalDevicesDlg>(DataStore(), Settings(),
                                                            [this]
                                                            {
                                                                // Counted before the attach is tried, so the number
                                                                // says how often the page asked, even when a device
                                                                // then fails to open.
                                                                ++m_attaches;
                                                                m_app->AttachExternalDevices();
                                                            });
        page->OnInitDialog();
        return page;
    }

    std::vector<std::string> Items(QComboBox* combo) const
    {
        std::vector<std::string> items;
        for (int index = 0; index < combo->count(); ++index)
            items.push_back(combo->itemText(index).toStdString());
        return items;
    }

    int m_attaches = 0;
};
} // namespace

TEST_F(QVXExternalDevicesDlgTest, TheOximeterThatGivesHeartRateBecomesTheSourceAndLeavesAgain)
{
    Settings().General.nHRMonID = 0;
    auto page = Open();
    using Dlg = QVXExternalDevicesDlg;
    // The "Unwired bike" row has the bike type too, yet is expected to be missing here. Zero baud
    // alone does not bar a device: the chest strap has it and is listed below.
    EXPECT_EQ(Items(page->Combo(Dlg::IDC_BIKE)), (std::vector<std::string>{"<None>", "Ergoline"}));
    EXPECT_EQ(Items(page->Combo(Dlg::IDC_HEART_RATE)), (std::vector<std::string>{"<None>", "Chest strap"}));
    // Other tests lean on this starting port: typing 3 elsewhere makes a conflict, and one step up
    // gives 4.
    EXPECT_EQ(page->PortEdit(Dlg::IDC_BIKE_PORT)->text(), "3");

    page->Choose(Dlg::IDC_PULSE_OX, OXIMETER_MODEL);
    EXPECT_EQ(page->SelectedId(Dlg::IDC_HEART_RATE), OXIMETER_MODEL);
    EXPECT_EQ(page->Combo(Dlg::IDC_HEART_RATE)->currentText(), "Nonin");
    QVXSaveScreen(*page, "setup-external-devices");
    page->Choose(Dlg::IDC_PULSE_OX, OTHER_OXIMETER_MODEL);
    // The selection and the entry are checked apart, since a list could fall back to none and
    // still offer the old oximeter.
    EXPECT_EQ(page->SelectedId(Dlg::IDC_HEART_RATE), 0);
    EXPECT_EQ(page->Combo(Dlg::IDC_HEART_RATE)->findData(OXIMETER_MODEL), -1);
}

TEST_F(QVXExternalDevicesDlgTest, PortsInConflictAreRefusedEvenForADeviceNotChosen)
{
    using Dlg = QVXExternalDevicesDlg;
    auto page = Open();
    page->Choose(Dlg::IDC_BIKE, BIKE_MODEL);
    // No oximeter is chosen, but its port now equals the bike's 3, which is enough for a refusal.
    page->PortEdit(Dlg::IDC_PULSE_OX_PORT)->setText("3");
    page->OnBack();
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"Communications port conflict!"});
    EXPECT_EQ(m_attaches, 0);
    EXPECT_EQ(Settings().General.nBikeID, 0);
}

// A port outside the range is no more a port than letters are: it is
// refused as they are, never taken at the range's end without a word.
TEST_F(QVXExternalDevicesDlgTest, APortThatIsNoNumberIsRefusedAtItsEdit)
{
    using Dlg = QVXExternalDevicesDlg;
    auto page = Open();
    page->show();
    page->Choose(Dlg::IDC_BIKE, BIKE_MODEL);
    // Covers letters, a mixed text, an empty one, and numbers on both sides of 1 to 256. The
    // treadmill entry has to stay first, because the check after the loop expects its name in the
    // first box.
    const std::pair<int, const char*> typed[] = {
        {Dlg::IDC_TREADMILL_PORT, "COM4"}, {Dlg::IDC_PULSE_OX_PORT, "5a"}, {Dlg::IDC_BIKE_PORT, ""},
        {Dlg::IDC_PULSE_OX_PORT, "999"},   {Dlg::IDC_BIKE_PORT, "0"},      {Dlg::IDC_TREADMILL_PORT, "300"},
        {Dlg::IDC_PULSE_OX_PORT, "-3"},
    };
    for (const auto& [edit, text] : typed)
    {
        SCOPED_TRACE(text);
        const QString before = page->PortEdit(edit)->text();
        page->PortEdit(edit)->setText(text);
        const size_t boxes = ScreenBoxes().size();
        page->OnBack();
        // Fatal, because the next line reads the last box, which must exist.
        ASSERT_EQ(ScreenBoxes().size(), boxes + 1);
        EXPECT_NE(ScreenBoxes().back().find("the COM port must be a number from 1 to 256."),
                  std::string::npos)
            << ScreenBoxes().back();
        EXPECT_EQ(page->focusWidget(), page->PortEdit(edit));
        EXPECT_EQ(page->PortEdit(edit)->text(), text);
        EXPECT_EQ(m_attaches, 0);
        EXPECT_EQ(Settings().General.nBikeID, 0);
        // Puts the valid port back, so that each round has a single bad edit and the OnBack after
        // the loop finds none.
        page->PortEdit(edit)->setText(before);
    }
    EXPECT_EQ(ScreenBoxes().front(), "Treadmill: the COM port must be a number from 1 to 256.");
    // The bike chosen before the refusals is still chosen, and is saved now that the ports are
    // valid.
    page->OnBack();
    EXPECT_EQ(m_attaches, 1);
    EXPECT_EQ(Settings().General.nBikeID, BIKE_MODEL);
}

TEST_F(QVXExternalDevicesDlgTest, ClosingWithoutAChangeWritesAndAttachesNothing)
{
    auto page = Open();
    // Counted after opening, so requests made before that do not matter.
    const size_t requests = m_instruments.requests->size();
    page->OnBack();
    EXPECT_EQ(m_attaches, 0);
    EXPECT_EQ(m_instruments.requests->size(), requests);
}

TEST_F(QVXExternalDevicesDlgTest, AChangeAttachesTheDevicesAtOnceAndOneThatCannotOpenIsSaid)
{
    using Dlg = QVXExternalDevicesDlg;
    // Port 5 is the one the oximeter uses here without being typed; the bike's port stays alive.
    m_instruments.deadPorts->push_back(5);
    Settings().General.nHRMonID = 0;
    auto page = Open();
    page->Choose(Dlg::IDC_BIKE, BIKE_MODEL);
    page->Choose(Dlg::IDC_PULSE_OX, OXIMETER_MODEL);
    page->Arrows(Dlg::IDC_BIKE_PORT_ARROWS)->StepUp();
    EXPECT_EQ(page->PortEdit(Dlg::IDC_BIKE_PORT)->text(), "4");
    // Ports of devices not chosen count in the conflict check as well, so this one must differ
    // from the bike's 4 and the oximeter's 5.
    page->PortEdit(Dlg::IDC_TREADMILL_PORT)->setText("6");
    page->OnBack();
    EXPECT_EQ(m_attaches, 1);
    EXPECT_EQ(ScreenBoxes(), std::vector<std::string>{"The pulse oximeter on COM5 cannot be opened."});
    // The bike runs on its new port; the oximeter is left out.
    ASSERT_GE(m_app->GetBikeDeviceIndex(), 0);
    EXPECT_EQ(m_app->GetHardware().GetDeviceHwType(m_app->GetBikeDeviceIndex()),
              HARDWARE_TYPE(BIKE_HARDWARE_TYPE));
    EXPECT_EQ(m_app->GetPulseOxDeviceIndex(), -1);
    // The recorded requests show that the oximeter was tried on port 5 and failed, rather than
    // being skipped.
    bool bikeOnPort4 = false, oximeterTried = false;
    for (const QVXFakeInstrumentMaker::Request& request : *m_instruments.requests)
    {
        bikeOnPort4 = bikeOnPort4 || (request.type == BIKE_HARDWARE_TYPE && request.port == 4);
        oximeterTried = oximeterTried || (request.type == OXIMETER_HARDWARE_TYPE && request.port == 5);
    }
    EXPECT_TRUE(bikeOnPort4);
    EXPECT_TRUE(oximeterTried);
    // The choice is saved as heart rate source even though the oximeter did not open.
    EXPECT_EQ(Settings().General.nHRMonID, OXIMETER_MODEL);
}
