/*
 * Runs the settings area of the gas-exchange screen as a stack of two pages, one for script,
 * protocol, ramp, blood pressures and body fat, the other for dead spaces. Filling loads the
 * scripts and protocols, selects those the test names or its defaults, and then shows the visit's
 * values. Edits on the first page go straight into the test and visit, while dead spaces wait for
 * Apply. Both pages work on the visit in the screen's context and ask it whether a kind of setting
 * may still change before writing it.
 */
#include "QVXGXSettingsPanel.h"

#include "QVXGXDlg.h"
#include "QVXGXStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXAssert.h"
#include "QVXDataStore.h"
#include "QVXGXScript.h"
#include "QVXGXTest.h"
#include "QVXResComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace
{
// Limits of the ramp fields.
constexpr double FREEWHEEL_LIMIT = 30;
// In watts per minute, as the field's label reads.
constexpr double WORK_RATE_LIMIT = 100;
// Compared with the number in the field, so it is in display units and not in the units the test
// stores.
constexpr double SPEED_LIMIT = 30.0;
constexpr double METS_LIMIT = 30.0;
// In minutes, while test and protocol keep this time in seconds: 60 here is 3600 there.
constexpr double RAMP_MINUTES_LIMIT = 60;
// Breath detection by script type.
constexpr int16_t DETECT_FLOW = 0;
// Chosen for canopy and direct-connect scripts; the other types detect on flow.
constexpr int16_t DETECT_CO2 = 2;
constexpr double DIRECT_CONNECT_FLOW_TEMPERATURE = 37.0;
// Visit texts of the Kinora values.
constexpr int AUX_BODY_FAT = 3;
constexpr int AUX_SUPINE_BP = 4;
constexpr int AUX_STANDING_BP = 5;

void ReportType(int type)
{
    char message[64];
    // The loaded string is itself the format, so its text must keep exactly one integer conversion
    // to match the argument. A longer message is cut to 63 characters.
    std::snprintf(message, sizeof message, QVXGXLoadString(IDS_GX_INVALID_SCRIPT_TYPE).c_str(), type);
    ReportAssertFailure(0, __FILE__, __LINE__, message);
}

// The shortest text of a number: no trailing zeros, 15 digits at most.
std::string ShortestText(double value)
{
    char text[64];
    // For example 30.0 becomes 30 and 2.5 stays 2.5, so a corrected field reads as if it had been
    // typed.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Takes apart the text that UpdateTest joins: 120/80 gives 120 and 80, and the lone slash made
// from two empty edits gives two empty edits again. Only the first slash divides.
void SplitPressure(const std::string& text, QLineEdit* systolic, QLineEdit* diastolic)
{
    const size_t slash = text.find('/');
    if (text.empty())
        return;
    if (slash == std::string::npos)
    {
        diastolic->setText(QString::fromStdString(text));
        return;
    }
    systolic->setText(QString::fromStdString(text.substr(0, slash)));
    diastolic->setText(QString::fromStdString(text.substr(slash + 1)));
}
} // namespace

// ---------------------------------------------------------------------------

QVXGXSettingsDeadSpacePnl::QVXGXSettingsDeadSpacePnl(QVXGXDlg& screen, QWidget* parent)
    : QWidget(parent), m_screen(screen)
{
    auto* grid = new QGridLayout(this);
    auto* title = new QLabel("Dead Space (ml)", this);
    title->setAlignment(Qt::AlignCenter);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(new QLabel("External:", this), 1, 0, Qt::AlignRight);
    m_external = new QVXVTKEdit(this);
    m_external->setObjectName("externalDeadSpace");
    grid->addWidget(m_external, 1, 1);
    grid->addWidget(new QLabel("Mechanical:", this), 2, 0, Qt::AlignRight);
    m_mechanical = new QVXVTKEdit(this);
    m_mechanical->setObjectName("mechanicalDeadSpace");
    grid->addWidget(m_mechanical, 2, 1);
    m_reset = new QPushButton("Reset", this);
    grid->addWidget(m_reset, 3, 0);
    m_persist = new QCheckBox("Settings Persist", this);
    grid->addWidget(m_persist, 3, 1);
    m_next = new QPushButton(">>", this);
    grid->addWidget(m_next, 4, 2);
    grid->setRowStretch(5, 1);
    // textChanged is sent for text set by code as well as for typing, hence the m_loading test.
    // Without it LoadFromTest would mark the page as changed, or on a stored test call itself
    // again through this handler.
    for (QVXVTKEdit* edit : {m_external, m_mechanical})
        connect(edit, &QLineEdit::textChanged, this,
                [this]
                {
                    if (m_loading)
                        return;
                    // A stored test's page keeps showing what it ran with.
                    if (!MayChangeDeadSpaces())
                        LoadFromTest();
                    else
                        m_changed = true;
                });
    // clicked is sent for the user's click but not for setChecked, so LoadFromTest can clear the
    // box without marking the page as changed.
    connect(m_persist, &QCheckBox::clicked, this,
            [this]
            {
                if (MayChangeDeadSpaces())
                    m_changed = true;
            });
    connect(m_reset, &QPushButton::clicked, this, &QVXGXSettingsDeadSpacePnl::OnReset);
    // After the button's own click has finished.
    connect(m_next, &QPushButton::clicked, this, &QVXGXSettingsDeadSpacePnl::NextPage, Qt::QueuedConnection);
}

// Without a visit the answer is yes and the inputs stay enabled, but LoadFromTest and Apply then
// do nothing.
bool QVXGXSettingsDeadSpacePnl::MayChangeDeadSpaces() const
{
    const QVXVisit* visit = m_screen.Context().visit;
    return visit == nullptr || visit->MayChangeGXTestSetting(QVXVisit::GXTestSetting::DeadSpaces);
}

void QVXGXSettingsDeadSpacePnl::RefreshEnabling()
{
    const bool editable = MayChangeDeadSpaces();
    for (QWidget* input : std::initializer_list<QWidget*>{m_external, m_mechanical, m_reset, m_persist})
        input->setEnabled(editable);
}

// Throws away whatever was typed and shows the test's values. The persist box is cleared too, so
// the technician has to tick it again after each load, and the changed flag goes down so that
// Apply has nothing to write.
void QVXGXSettingsDeadSpacePnl::LoadFromTest()
{
    QVXVisit* visit = m_screen.Context().visit;
    if (visit == nullptr)
        return;
    m_loading = true;
    m_external->SetEditFPVal(visit->GetGXTest().GetExternalDeadspace(), 0);
    m_mechanical->SetEditFPVal(visit->GetGXTest().GetMechDeadspace(), 0);
    m_persist->setChecked(false);
    m_loading = false;
    m_changed = false;
}

void QVXGXSettingsDeadSpacePnl::OnReset()
{
    if (!MayChangeDeadSpaces())
        return;
    // Set by hand because an edit that already shows the reset value sends no textChanged. Apply
    // would then take the page as untouched and write nothing.
    m_changed = true;
    m_external->SetEditFPVal(RESET_EXTERNAL_ML, 0);
    m_mechanical->SetEditFPVal(RESET_MECHANICAL_ML, 0);
}

// Writes the typed dead spaces to the test and, if asked, to the settings. Returns true only when
// the test was written; a page being loaded, a missing visit, an untouched page or a locked test
// all give false.
bool QVXGXSettingsDeadSpacePnl::Apply()
{
    QVXVisit* visit = m_screen.Context().visit;
    if (m_loading || visit == nullptr)
        return false;
    // An untouched page writes nothing, so the test keeps its exact value instead of the one shown
    // without decimals.
    if (!m_changed || !MayChangeDeadSpaces())
        return false;
    QVXGXTest& test = visit->GetGXTest();
    test.SetModified(true);
    const double mechanical = m_mechanical->GetEditFPVal();
    const double external = m_external->GetEditFPVal();
    test.SetMechDeadspace(mechanical);
    test.SetExternalDeadspace(external);
    QVXStravoRegistry* settings = m_screen.Context().settings;
    if (m_persist->isChecked() && settings != nullptr)
    {
        // Each cart type has its own pair of stored values, and ApplySettingsToNewTest reads the
        // same pair back for the next test. On other hardware nothing is stored, even with the box
        // ticked.
        const int hardware = m_screen.Context().hardwareType;
        if (hardware == QVXGXSettingsKinoraPanel::HARDWARE_METABOLIC_CART)
        {
            // The settings take whole numbers, cut and not rounded: a typed 72.9 reaches the test
            // as 72.9 and the settings as 72.
            settings->GXDlg.nExtDeadSpaceNKT = int(external);
            settings->GXDlg.nMechDeadSpaceNKT = int(mechanical);
            settings->MarkChosen("Stravo\\GXDlg", {"nExtDeadSpaceNKT", "nMechDeadSpaceNKT"});
        }
        else if (hardware == QVXGXSettingsKinoraPanel::HARDWARE_EXERCISE_CART)
        {
            settings->GXDlg.nExtDeadSpaceCPX = int(external);
            settings->GXDlg.nMechDeadSpaceCPX = int(mechanical);
            settings->MarkChosen("Stravo\\GXDlg", {"nExtDeadSpaceCPX", "nMechDeadSpaceCPX"});
        }
    }
    // The flag is true here and stays up after the write, so a further Apply writes again until
    // LoadFromTest clears it.
    return m_changed;
}

// ---------------------------------------------------------------------------

QVXGXSettingsKinoraPanel::QVXGXSettingsKinoraPanel(QVXGXDlg& screen, QWidget* parent)
    : QWidget(parent), m_screen(screen)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Script:", this), 0, 0);
    m_scripts = new QVXResComboBox(this);
    m_scripts->setObjectName("scripts");
    grid->addWidget(m_scripts, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Protocol:", this), 1, 0);
    m_treadmillProtocols = new QVXResComboBox(this);
    m_treadmillProtocols->setObjectName("treadmillProtocols");
    m_bikeProtocols = new QVXResComboBox(this);
    m_bikeProtocols->setObjectName("bikeProtocols");
    // Both protocol lists sit in the same cell. ShowForScriptType hides the one that does not
    // belong to a bike or treadmill script.
    grid->addWidget(m_treadmillProtocols, 1, 1, 1, 2);
    grid->addWidget(m_bikeProtocols, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Supine BP:", this), 2, 0);
    grid->addWidget(new QLabel("Standing BP:", this), 3, 0);
    // Pair 0 is supine in grid row 2 and pair 1 is standing in row 3. Side 0 takes the systolic
    // and side 1 the diastolic value, the order in which SplitPressure fills them and UpdateTest
    // reads them.
    for (int pair = 0; pair < 2; ++pair)
    {
        QLineEdit** edits = pair == 0 ? m_supine : m_standing;
        auto* row = new QHBoxLayout;
        for (int side = 0; side < 2; ++side)
        {
            edits[side] = new QLineEdit(this);
            row->addWidget(edits[side]);
            if (side == 0)
                row->addWidget(new QLabel("/", this));
        }
        grid->addLayout(row, 2 + pair, 1);
    }
    grid->addWidget(new QLabel("%Body Fat:", this), 4, 0);
    m_bodyFat = new QVXVTKEdit(this);
    grid->addWidget(m_bodyFat, 4, 1);
    m_usePredicted = new QLabel("Rate: (0 = Use Predicted)", this);
    grid->addWidget(m_usePredicted, 5, 0, 1, 2);
    m_row1 = new QLabel("Freewheel (Min):", this);
    m_row2 = new QLabel("Rate (Watts/Min):", this);
    m_row3 = new QLabel("Predicted Max Watts:", this);
    m_freewheel = new QVXVTKEdit(this);
    m_freewheel->setObjectName("freewheel");
    m_targetMETs = new QVXVTKEdit(this);
    m_workRate = new QVXVTKEdit(this);
    m_workRate->setObjectName("workRate");
    m_maxSpeed = new QVXVTKEdit(this);
    m_predictedWork = new QVXVTKEdit(this);
    m_predictedWork->setEnabled(false);
    m_rampMinutes = new QVXVTKEdit(this);
    // These three rows are doubled up as well: freewheel, work rate and predicted watts for the
    // bike share their cells with METs, speed and ramp minutes for the treadmill. Showing both of
    // a pair at once would lay one over the other.
    grid->addWidget(m_row1, 0, 3);
    grid->addWidget(m_freewheel, 0, 4);
    grid->addWidget(m_targetMETs, 0, 4);
    grid->addWidget(m_row2, 1, 3);
    grid->addWidget(m_workRate, 1, 4);
    grid->addWidget(m_maxSpeed, 1, 4);
    grid->addWidget(m_row3, 2, 3);
    grid->addWidget(m_predictedWork, 2, 4);
    grid->addWidget(m_rampMinutes, 2, 4);
    m_next = new QPushButton(">>", this);
    grid->addWidget(m_next, 5, 4);
    grid->setRowStretch(6, 1);

    // Clearing and filling a list also sends currentIndexChanged. The flag keeps the three list
    // handlers from running on half-filled lists and writing a passing selection into the test.
    connect(m_scripts, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_initialising)
                    OnScriptChanged();
            });
    connect(m_bikeProtocols, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_initialising)
                    OnBikeProtocolChanged();
            });
    connect(m_treadmillProtocols, &QComboBox::currentIndexChanged, this,
            [this]
            {
                if (!m_initialising)
                    OnTreadmillProtocolChanged();
            });
    // These fields have a flag of their own because they are also written outside a fill, for
    // instance when a new protocol brings its ramp values. The field is captured so that the
    // handler can look up its limit.
    for (QVXVTKEdit* field : {m_freewheel, m_workRate, m_maxSpeed, m_targetMETs, m_rampMinutes})
        connect(field, &QLineEdit::textChanged, this,
                [this, field]
                {
                    if (!m_writingFields)
                        OnRampValueChanged(field);
                });
    // No flag is tested here: UpdateTest itself returns early during a fill. These values have no
    // limits, so they skip OnRampValueChanged.
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(m_bodyFat), m_supine[0], m_supine[1], m_standing[0], m_standing[1]})
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateTest(); });
    connect(m_next, &QPushButton::clicked, this, &QVXGXSettingsKinoraPanel::NextPage, Qt::QueuedConnection);
}

// Null when the screen has no visit, so callers check before use. The test belongs to the visit.
QVXGXTest* QVXGXSettingsKinoraPanel::Test() const
{
    QVXVisit* visit = m_screen.Context().visit;
    return visit != nullptr ? &visit->GetGXTest() : nullptr;
}

bool QVXGXSettingsKinoraPanel::MayChange(QVXVisit::GXTestSetting setting) const
{
    const QVXVisit* visit = m_screen.Context().visit;
    return visit == nullptr || visit->MayChangeGXTestSetting(setting);
}

// Adds the screen's own permission to the visit's. MayChange alone guards most writes to the test,
// while this one decides whether an input is enabled and whether a new test takes its script's
// settings.
bool QVXGXSettingsKinoraPanel::Editable(QVXVisit::GXTestSetting setting) const
{
    return m_screen.IsTestAllowed() && MayChange(setting);
}

const QVXVariable* QVXGXSettingsKinoraPanel::SpeedVariable() const
{
    // The speed's display units are the program's setting: a database
    // without the speed among its variables still shows speeds in them.
    static const QVXVariable bareSpeed = []
    {
        QVXVariable speed;
        speed.SetVariableId(QVXGXDlg::VAR_SPEED);
        return speed;
    }();
    const QVXVariablesCollection& variables = m_screen.Variables();
    const int index = variables.FindVariable(QVXGXDlg::VAR_SPEED);
    return index >= 0 ? variables.GetItemAs(index) : &bareSpeed;
}

// Zero means that the field has no limit, which is how SetField takes body fat and predicted work.
// OnRampValueChanged clamps to the result without that check, so it may only be connected to
// fields listed here.
double QVXGXSettingsKinoraPanel::FieldLimit(const QVXVTKEdit* field) const
{
    if (field == m_freewheel)
        return FREEWHEEL_LIMIT;
    if (field == m_workRate)
        return WORK_RATE_LIMIT;
    if (field == m_maxSpeed)
        return SPEED_LIMIT;
    if (field == m_targetMETs)
        return METS_LIMIT;
    if (field == m_rampMinutes)
        return RAMP_MINUTES_LIMIT;
    return 0.0;
}

void QVXGXSettingsKinoraPanel::SetField(QVXVTKEdit* field, double value, int decimals)
{
    // A ramp field never shows more than it accepts, even from a protocol;
    // the test keeps the protocol's value until the next change on the page.
    const double limit = FieldLimit(field);
    // A protocol rate of 150 watts per minute, for example, shows as 100.
    if (limit > 0.0)
        value = std::clamp(value, 0.0, limit);
    // The old state is put back instead of simply clearing the flag, so a call from code that has
    // already raised it does not lower it too early.
    const bool writing = m_writingFields;
    m_writingFields = true;
    field->SetEditFPVal(value, decimals);
    m_writingFields = writing;
}

// The order matters: the protocols need the selected script for its default protocol, and the
// visit's values need both the script type and the selected protocol. The flag stays up
// throughout, so neither the list handlers nor UpdateTest write to the test meanwhile.
void QVXGXSettingsKinoraPanel::Fill()
{
    m_initialising = true;
    FillScripts();
    FillProtocols();
    FillFromVisit();
    m_initialising = false;
}

// Lists the scripts that fit the hardware and selects one: the script the test names, or for an
// unnamed test the one whose id is in the settings, or else the first row. An unnamed test is
// given the name and type of the selected script if the visit allows it.
void QVXGXSettingsKinoraPanel::FillScripts()
{
    // m_selectedScript points to an item of this list, so it must not be used again until it is
    // set anew below.
    m_scriptList.Clear();
    QVXDataStore* store = m_screen.Context().dataStore;
    if (store != nullptr && store->Load(&m_scriptList) != DS_LOAD_SUCCESS)
        m_scriptList.Clear();
    m_scripts->clear();
    QVXGXTest* test = Test();
    // Taken as a copy before the loop, which may write a name into the test. Each script is thus
    // judged against the name the test came with.
    const std::string current = test != nullptr ? test->GetScriptName() : std::string();
    const int hardware = m_screen.Context().hardwareType;
    const QVXStravoRegistry* settings = m_screen.Context().settings;
    int chosen = -1;
    for (int index = 0; index < m_scriptList.GetCount(); ++index)
    {
        QVXGXScript* script = m_scriptList.GetItemAs(index);
        const int type = script->GetScriptType();
        bool listed = true;
        // One cart takes types 1 to 3. The other takes types 0 and 4, and of those only scripts
        // named Bike or Treadmill in upper or lower case, so a type 0 script called Bike 2 is left
        // out. Other hardware types list everything available.
        if (hardware == HARDWARE_METABOLIC_CART)
            listed = type >= 1 && type <= 3;
        else if (hardware == HARDWARE_EXERCISE_CART)
            listed = (type == 0 || type == 4) && (strcasecmp(script->GetName().c_str(), "Bike") == 0 ||
                                                  strcasecmp(script->GetName().c_str(), "Treadmill") == 0);
        // A script that is no longer available still appears if the test names it, so a stored
        // test can show what it ran with. The hardware rule above still holds for it.
        if (!script->IsAvailable() && script->GetName() != current)
            listed = false;
        if (!listed)
            continue;
        // Rows and list indexes drift apart as soon as a script is skipped: if script 0 is left
        // out, script 1 lands in row 0. The index is therefore kept as the row's data, and the
        // selected script is found through that and not through the row number.
        const int position = m_scripts->count();
        m_scripts->AddItemAndData(script->GetName(), index);
        // The first match wins; later scripts are still listed but no longer compared.
        if (chosen >= 0)
            continue;
        if (!current.empty() && script->GetName() == current)
            chosen = position;
        else if (current.empty() && settings != nullptr &&
                 script->GetKey().GetLongKey() == settings->GXDlg.nGXScriptID)
        {
            chosen = position;
            if (test != nullptr && MayChange(QVXVisit::GXTestSetting::Script))
            {
                test->SetScriptName(script->GetName());
                test->SetScriptType(type);
            }
        }
    }
    if (chosen < 0)
        chosen = 0;
    m_scripts->setCurrentIndex(m_scripts->count() > 0 ? chosen : -1);
    int datum = -1;
    m_selectedScript = m_scripts->GetSelItemData(datum) ? m_scriptList.GetItemAs(datum) : nullptr;
    // Reached with an empty name when the loop matched nothing and the first row was taken
    // instead. A test that already has a name keeps it.
    if (test != nullptr && test->GetScriptName().empty() && m_selectedScript != nullptr &&
        MayChange(QVXVisit::GXTestSetting::Script))
    {
        test->SetScriptName(m_selectedScript->GetName());
        test->SetScriptType(m_selectedScript->GetScriptType());
    }
    EnableForReview();
}

// Sorts one collection of protocols into the two device lists and selects a row in each. The
// test's own protocol comes first, then for an unnamed test the script's default, then the first
// row. Only the list of the test's script type decides the selected protocol for a bike or
// treadmill test.
void QVXGXSettingsKinoraPanel::FillProtocols()
{
    m_protocolList.Clear();
    QVXDataStore* store = m_screen.Context().dataStore;
    if (store != nullptr && store->Load(&m_protocolList) != DS_LOAD_SUCCESS)
        m_protocolList.Clear();
    m_bikeProtocols->clear();
    m_treadmillProtocols->clear();
    QVXGXTest* test = Test();
    const std::string current = test != nullptr ? test->GetProtocolName() : std::string();
    const int scriptType = test != nullptr ? test->GetScriptType() : QVXGXDlg::SCRIPT_NONE;
    // Taken from the script that FillScripts selected, which is why that has to run first.
    const std::string defaultName =
        m_selectedScript != nullptr ? m_selectedScript->GetDefExProtocol().GetName() : std::string();
    int chosenBike = -1;
    int chosenTreadmill = -1;
    for (int index = 0; index < m_protocolList.GetCount(); ++index)
    {
        QVXExProtocol* protocol = m_protocolList.GetItemAs(index);
        if (!protocol->IsAvailable() && protocol->GetName() != current)
            continue;
        // Device type 0 is the treadmill; anything else goes to the bike list.
        const bool treadmill = protocol->GetDeviceType() == 0;
        QVXResComboBox* list = treadmill ? m_treadmillProtocols : m_bikeProtocols;
        // A reference, so that the assignments below mark the choice of the right list and a match
        // in one does not end the search in the other.
        int& chosen = treadmill ? chosenTreadmill : chosenBike;
        const int position = list->count();
        list->AddItemAndData(protocol->GetName(), index);
        if (chosen >= 0)
            continue;
        if (!current.empty() && protocol->GetName() == current)
            chosen = position;
        else if (current.empty() && protocol->GetName() == defaultName &&
                 scriptType == (treadmill ? QVXGXDlg::SCRIPT_TREADMILL : QVXGXDlg::SCRIPT_BIKE))
        {
            chosen = position;
            if (test != nullptr && MayChange(QVXVisit::GXTestSetting::Protocol))
                test->SetProtocolName(protocol->GetName());
            // Only a treadmill default brings its ramp values along here. For a bike test
            // FillFromVisit supplies those that are still zero.
            if (test != nullptr && treadmill && MayChange(QVXVisit::GXTestSetting::Ramp))
            {
                test->SetExRampMETs(protocol->GetRampMETs());
                test->SetExRampSpeed(protocol->GetRampSpeed());
                test->SetExRampTime(protocol->GetRampTime());
            }
        }
    }
    // A list with rows but no match falls back to row 0, while an empty list gets -1, which is no
    // selection.
    m_bikeProtocols->setCurrentIndex(m_bikeProtocols->count() > 0 ? std::max(chosenBike, 0) : -1);
    m_treadmillProtocols->setCurrentIndex(m_treadmillProtocols->count() > 0 ? std::max(chosenTreadmill, 0)
                                                                            : -1);
    // An empty list of the script's device selects nothing, and no protocol
    // is handed out (the screen says what is missing).
    int datum = -1;
    if (scriptType == QVXGXDlg::SCRIPT_BIKE || scriptType == QVXGXDlg::SCRIPT_TREADMILL)
    {
        const bool chosen = (scriptType == QVXGXDlg::SCRIPT_BIKE ? m_bikeProtocols : m_treadmillProtocols)
                                ->GetSelItemData(datum);
        m_selectedProtocol = chosen && datum >= 0 ? m_protocolList.GetItemAs(datum) : nullptr;
    }
    else
        m_selectedProtocol = m_protocolList.GetCount() > 0 ? m_protocolList.GetItemAs(0) : nullptr;
    EnableForReview();
}

// Returns the message for the first gap found, or an empty text when nothing is missing. It counts
// the rows of the lists, so Fill must have run before the answer means anything. Scripts are
// checked first, and protocols only for the device that the test's script type uses.
std::string QVXGXSettingsKinoraPanel::MissingSetUp() const
{
    // Without a database there is no site set-up to speak of.
    if (m_screen.Context().dataStore == nullptr)
        return std::string();
    if (m_scripts->count() == 0)
        return QVXGXLoadString(IDS_GX_NO_SCRIPT_SET_UP);
    const QVXGXTest* test = Test();
    const int scriptType = test != nullptr ? test->GetScriptType() : QVXGXDlg::SCRIPT_NONE;
    const bool bike = scriptType == QVXGXDlg::SCRIPT_BIKE;
    if (!bike && scriptType != QVXGXDlg::SCRIPT_TREADMILL)
        return std::string();
    if ((bike ? m_bikeProtocols : m_treadmillProtocols)->count() != 0)
        return std::string();
    char text[256];
    // The loaded string is the format and must keep exactly one string conversion for the device
    // name.
    std::snprintf(text, sizeof text, QVXGXLoadString(IDS_GX_NO_DEVICE_PROTOCOL).c_str(),
                  bike ? "bike" : "treadmill");
    return text;
}

void QVXGXSettingsKinoraPanel::FillFromVisit()
{
    QVXGXTest* test = Test();
    QVXVisit* visit = m_screen.Context().visit;
    if (test == nullptr || visit == nullptr)
        return;
    // Done first, as BikeWatts and METSTreadmill are read from the predicted values further down.
    visit->GetGXPredicteds().SetGXTest(test);
    // The guard keeps a stored test as it ran.
    ApplySettingsToNewTest();
    const bool allowed = m_screen.IsTestAllowed();
    const QVXVariable* speed = SpeedVariable();
    auto display = [speed](double value) { return speed != nullptr ? speed->ToDisplayUnits(value) : value; };
    const QVXExProtocol* protocol = m_selectedProtocol;
    // A stored test shows the values it ran with; only a test still to be
    // run starts from its protocol's.
    if (protocol != nullptr && allowed && MayChange(QVXVisit::GXTestSetting::Ramp))
    {
        SetField(m_workRate, protocol->GetRampWatts(), 0);
        // Times are kept in seconds and shown in minutes, so 180 appears as 3.
        SetField(m_freewheel, protocol->GetFreewheelTime() / 60.0, 0);
        SetField(m_targetMETs, protocol->GetRampMETs(), 1);
        SetField(m_maxSpeed, display(protocol->GetRampSpeed()), 1);
        SetField(m_rampMinutes, protocol->GetRampTime() / 60.0, 0);
        // In these five checks zero stands for not yet set, so a value the test already has is
        // left alone.
        if (test->GetExRampWatts() == 0)
            test->SetExRampWatts(protocol->GetRampWatts());
        if (test->GetExRampFreewheelTime() == 0)
            test->SetExRampFreewheelTime(protocol->GetFreewheelTime());
        if (test->GetExRampSpeed() == 0)
            test->SetExRampSpeed(protocol->GetRampSpeed());
        if (test->GetExRampTime() == 0)
            test->SetExRampTime(protocol->GetRampTime());
        // A protocol target of zero means the predicted METs, in line with the label's 0 = Use
        // Predicted. The field then shows 0 while the test holds the predicted value.
        if (test->GetExRampMETs() == 0)
            test->SetExRampMETs(protocol->GetRampMETs() != 0 ? protocol->GetRampMETs()
                                                             : visit->GetGXPredicteds().METSTreadmill);
    }
    else
        ShowTestRamp();
    // A work rate that no equation could predict stays empty, never 0.
    const double predictedWatts = visit->GetGXPredicteds().BikeWatts;
    if (std::isfinite(predictedWatts) && predictedWatts > 0.0)
        SetField(m_predictedWork, predictedWatts, 0);
    else
        m_predictedWork->clear();
    // atof reads an empty text as 0, so a visit without a body fat value shows zero here.
    SetField(m_bodyFat, std::atof(visit->GetBodyFatPct().c_str()), 2);
    SplitPressure(visit->GetSupineBP(), m_supine[0], m_supine[1]);
    SplitPressure(visit->GetStandingBP(), m_standing[0], m_standing[1]);
    ShowForScriptType(test->GetScriptType());
    // Comes after all the writes above: a test that already has a key counts as unmodified once
    // filled, one without a key counts as modified.
    test->SetModified(!test->GetKey().GetKey().empty() ? false : true);
}

// Serves a stored test during a fill and also undoes a refused edit, when OnRampValueChanged calls
// it. SetField raises the writing flag, so putting the old values back does not call that handler
// again.
void QVXGXSettingsKinoraPanel::ShowTestRamp()
{
    const QVXGXTest* test = Test();
    if (test == nullptr)
        return;
    const QVXVariable* speed = SpeedVariable();
    const double maxSpeed = test->GetExRampSpeed();
    SetField(m_workRate, test->GetExRampWatts(), 0);
    SetField(m_freewheel, test->GetExRampFreewheelTime() / 60.0, 0);
    SetField(m_targetMETs, test->GetExRampMETs(), 1);
    SetField(m_maxSpeed, speed != nullptr ? speed->ToDisplayUnits(maxSpeed) : maxSpeed, 1);
    SetField(m_rampMinutes, test->GetExRampTime() / 60.0, 0);
}

void QVXGXSettingsKinoraPanel::ShowTestScript()
{
    const QVXGXTest* test = Test();
    ShowTestChoice(m_scripts, test != nullptr ? test->GetScriptName() : std::string(),
                   m_selectedScript != nullptr ? m_selectedScript->GetName() : std::string());
}

void QVXGXSettingsKinoraPanel::ShowTestProtocol(QVXResComboBox* list)
{
    const QVXGXTest* test = Test();
    ShowTestChoice(list, test != nullptr ? test->GetProtocolName() : std::string(),
                   m_selectedProtocol != nullptr ? m_selectedProtocol->GetName() : std::string());
}

// Puts a list back on the name the test holds, or on the selected item's name if the test has none
// or the list does not contain it. If neither is found the row stays as it is. The flag is raised
// around setCurrentIndex because that would otherwise call the very handler that asked for this.
void QVXGXSettingsKinoraPanel::ShowTestChoice(QVXResComboBox* list, const std::string& testName,
                                              const std::string& selectedName)
{
    int position = testName.empty() ? -1 : list->findText(QString::fromStdString(testName));
    if (position < 0 && !selectedName.empty())
        position = list->findText(QString::fromStdString(selectedName));
    const bool initialising = m_initialising;
    m_initialising = true;
    if (position >= 0)
        list->setCurrentIndex(position);
    m_initialising = initialising;
}

// Gives a test its starting values. It runs on each fill and again before a new run, and each
// group is written only if the visit still allows that setting, so a locked test passes through
// unchanged.
void QVXGXSettingsKinoraPanel::ApplySettingsToNewTest()
{
    QVXGXTest* test = Test();
    if (test == nullptr)
        return;
    if (MayChange(QVXVisit::GXTestSetting::BreathLimits))
    {
        test->SetMaxRER(2.6);
        test->SetMinRER(0.5);
        test->SetMinVO2(50);
        test->SetMinVCO2(50);
        // A canopy test gets no lower bound on the tidal volume; the other types start at 50.
        test->SetMinTidalVol(test->GetScriptType() == QVXGXDlg::SCRIPT_CANOPY ? 0 : 50);
    }
    const QVXStravoRegistry* settings = m_screen.Context().settings;
    const int hardware = m_screen.Context().hardwareType;
    const bool deadSpaces = MayChange(QVXVisit::GXTestSetting::DeadSpaces);
    if (deadSpaces && settings != nullptr && hardware == HARDWARE_EXERCISE_CART)
    {
        // This is the pair that the dead space page stores when Settings Persist is ticked.
        test->SetExternalDeadspace(settings->GXDlg.nExtDeadSpaceCPX);
        test->SetMechDeadspace(settings->GXDlg.nMechDeadSpaceCPX);
    }
    else if (deadSpaces && settings != nullptr && hardware == HARDWARE_METABOLIC_CART)
    {
        test->SetExternalDeadspace(settings->GXDlg.nExtDeadSpaceNKT);
        test->SetMechDeadspace(settings->GXDlg.nMechDeadSpaceNKT);
    }
    else if (deadSpaces)
        ReportAssertFailure(0, __FILE__, __LINE__, "Unrecognized HardwareType");
    // Editable is asked here and not just MayChange, so a screen on which no test is allowed
    // leaves the script's settings and detection mode in the test alone.
    if (m_selectedScript == nullptr || !Editable(QVXVisit::GXTestSetting::ScriptSettings))
        return;
    CopyScriptSettings();
    const int type = m_selectedScript->GetScriptType();
    test->SetBreathDetectMode(type == QVXGXDlg::SCRIPT_CANOPY || type == QVXGXDlg::SCRIPT_DIRECT_CONNECT
                                  ? DETECT_CO2
                                  : DETECT_FLOW);
    // Only this script type sets the flow temperature; for the others the test keeps what it has.
    if (type == QVXGXDlg::SCRIPT_DIRECT_CONNECT)
    {
        test->SetFlowTemperature(DIRECT_CONNECT_FLOW_TEMPERATURE);
        test->SetRawDataValue(0);
    }
}

// Copies the Borg scale, the six inputs and the FICO2 from the selected script. UpdateTest also
// calls it after each edit, so while script settings may still change, the script's values replace
// any the test has received in another way.
void QVXGXSettingsKinoraPanel::CopyScriptSettings()
{
    QVXGXTest* test = Test();
    if (test == nullptr || m_selectedScript == nullptr || !MayChange(QVXVisit::GXTestSetting::ScriptSettings))
        return;
    test->SetBorgScale(m_selectedScript->GetBorgScale());
    for (int input = 0; input < 6; ++input)
        test->SetGXInput(input, m_selectedScript->GetGXInput(input));
    test->SetFICO2(m_selectedScript->GetFICO2());
}

// Despite its name this runs for new tests too, on each fill and refresh. Each input is tied to
// the kind of setting it writes, so an input added to the page needs its own row here to follow
// the lock.
void QVXGXSettingsKinoraPanel::EnableForReview()
{
    using Setting = QVXVisit::GXTestSetting;
    const std::pair<QWidget*, Setting> inputs[] = {{m_scripts, Setting::Script},
                                                   {m_bikeProtocols, Setting::Protocol},
                                                   {m_treadmillProtocols, Setting::Protocol},
                                                   {m_bodyFat, Setting::BodyFat},
                                                   {m_supine[0], Setting::BloodPressures},
                                                   {m_supine[1], Setting::BloodPressures},
                                                   {m_standing[0], Setting::BloodPressures},
                                                   {m_standing[1], Setting::BloodPressures},
                                                   {m_freewheel, Setting::Ramp},
                                                   {m_workRate, Setting::Ramp},
                                                   {m_targetMETs, Setting::Ramp},
                                                   {m_maxSpeed, Setting::Ramp},
                                                   {m_rampMinutes, Setting::Ramp}};
    for (const auto& [input, setting] : inputs)
        input->setEnabled(Editable(setting));
    // The predicted work is a computed result and is never open for typing.
    m_predictedWork->setEnabled(false);
}

// Shows the label as well as setting its text, because a treadmill protocol without a ramp hides
// all three row labels.
void QVXGXSettingsKinoraPanel::SetRowLabel(QLabel* label, const char* text)
{
    label->setText(text);
    label->show();
}

// Lays out the shared cells for the script type and the selected protocol. Callers must have set
// m_selectedProtocol first, since whether it is a ramp decides which rows appear.
void QVXGXSettingsKinoraPanel::ShowForScriptType(int scriptType)
{
    const bool ramp = m_selectedProtocol != nullptr && m_selectedProtocol->IsRamp();
    switch (scriptType)
    {
    case QVXGXDlg::SCRIPT_BIKE:
        m_scripts->show();
        m_bikeProtocols->show();
        m_treadmillProtocols->hide();
        m_usePredicted->hide();
        m_targetMETs->hide();
        m_freewheel->show();
        SetRowLabel(m_row1, "Freewheel (Min):");
        // With no protocol selected the rate row stays visible under the label it last had; only a
        // protocol that is not a ramp hides it.
        if (m_selectedProtocol == nullptr || ramp)
        {
            m_workRate->show();
            m_row2->show();
            if (ramp)
                m_row2->setText("Rate (Watts/Min):");
        }
        else
        {
            m_workRate->hide();
            m_row2->hide();
        }
        m_maxSpeed->hide();
        m_rampMinutes->hide();
        m_predictedWork->show();
        m_predictedWork->setEnabled(false);
        SetRowLabel(m_row3, "Predicted Max Watts:");
        break;
    case QVXGXDlg::SCRIPT_TREADMILL:
        m_scripts->show();
        m_bikeProtocols->hide();
        m_treadmillProtocols->show();
        m_freewheel->hide();
        m_workRate->hide();
        m_predictedWork->hide();
        // A treadmill test has values to enter only for a ramp. For any other protocol the whole
        // right-hand block goes, labels included.
        if (ramp)
        {
            m_usePredicted->show();
            m_targetMETs->show();
            SetRowLabel(m_row1, "Target MET's:");
            m_maxSpeed->show();
            SetRowLabel(m_row2, "Max MPH:");
            m_rampMinutes->show();
            m_rampMinutes->setEnabled(Editable(QVXVisit::GXTestSetting::Ramp));
            SetRowLabel(m_row3, "Ramp Minutes:");
        }
        else
            for (QWidget* control : std::initializer_list<QWidget*>{m_usePredicted, m_targetMETs, m_maxSpeed,
                                                                    m_rampMinutes, m_row1, m_row2, m_row3})
                control->hide();
        break;
    // These types have no layout of their own, so whatever was showing stays. Only a type outside
    // the list is reported.
    case QVXGXDlg::SCRIPT_METABOLIC:
    case QVXGXDlg::SCRIPT_CANOPY:
    case QVXGXDlg::SCRIPT_DIRECT_CONNECT:
    case QVXGXDlg::SCRIPT_NONE:
        break;
    default:
        ReportType(scriptType);
        break;
    }
}

// Takes over a newly picked script together with its default protocol, writes both to the test and
// then tells the screen. If the script may not change, the list jumps back to the test's script
// and nothing else happens.
void QVXGXSettingsKinoraPanel::OnScriptChanged()
{
    if (!MayChange(QVXVisit::GXTestSetting::Script))
    {
        ShowTestScript();
        return;
    }
    int datum = -1;
    // Set before the protocol handlers below run, because they end in UpdateTest, which writes
    // this script to the test.
    m_selectedScript = m_scripts->GetSelItemData(datum) ? m_scriptList.GetItemAs(datum) : nullptr;
    if (m_selectedScript == nullptr)
        return;
    const std::string defaultName = m_selectedScript->GetDefExProtocol().GetName();
    if (m_selectedScript->GetScriptType() == QVXGXDlg::SCRIPT_BIKE)
    {
        m_bikeProtocols->SelectItemByName(defaultName);
        // Called directly because choosing the row that is already selected sends no
        // currentIndexChanged, and the new script must still bring in its protocol's values.
        OnBikeProtocolChanged();
    }
    else if (m_selectedScript->GetScriptType() == QVXGXDlg::SCRIPT_TREADMILL)
    {
        m_treadmillProtocols->SelectItemByName(defaultName);
        OnTreadmillProtocolChanged();
    }
    // Needed for the scripts with neither bike nor treadmill, for which no protocol handler has
    // updated the test.
    UpdateTest();
    // Comes last, so the screen finds the new script and protocol already in the test.
    m_screen.OnSettingsApplied();
}

void QVXGXSettingsKinoraPanel::OnBikeProtocolChanged()
{
    if (!MayChange(QVXVisit::GXTestSetting::Protocol))
    {
        ShowTestProtocol(m_bikeProtocols);
        return;
    }
    m_selectedProtocol = m_protocolList.FindByName(m_bikeProtocols->currentText().toStdString());
    // If no protocol is found the fields keep their values, and UpdateTest leaves the test's
    // protocol and ramp alone.
    if (m_selectedProtocol != nullptr)
    {
        const bool ramp = m_selectedProtocol->IsRamp();
        if (ramp)
            SetField(m_workRate, m_selectedProtocol->GetRampWatts(), 0);
        m_workRate->setVisible(ramp);
        m_row2->setVisible(ramp);
        SetField(m_freewheel, m_selectedProtocol->GetFreewheelTime() / 60.0, 0);
    }
    // Reads the ramp from the fields just written and not from the protocol, so the limits apply:
    // a protocol rate of 150 reaches the test as 100. SetField keeps the fields from reporting
    // their changes, so the test is not updated in between with half of the new values.
    UpdateTest();
}

// Follows the same path as the bike's handler, but a treadmill ramp consists of METs, minutes and
// speed, and its rows and labels appear or vanish together.
void QVXGXSettingsKinoraPanel::OnTreadmillProtocolChanged()
{
    if (!MayChange(QVXVisit::GXTestSetting::Protocol))
    {
        ShowTestProtocol(m_treadmillProtocols);
        return;
    }
    m_selectedProtocol = m_protocolList.FindByName(m_treadmillProtocols->currentText().toStdString());
    if (m_selectedProtocol != nullptr)
    {
        const bool ramp = m_selectedProtocol->IsRamp();
        if (ramp)
        {
            // The protocol keeps its speed in stored units; the field needs display units, which
            // UpdateTest converts back.
            const QVXVariable* speed = SpeedVariable();
            SetField(m_targetMETs, m_selectedProtocol->GetRampMETs(), 1);
            SetField(m_rampMinutes, m_selectedProtocol->GetRampTime() / 60.0, 0);
            SetField(m_maxSpeed,
                     speed != nullptr ? speed->ToDisplayUnits(m_selectedProtocol->GetRampSpeed())
                                      : m_selectedProtocol->GetRampSpeed(),
                     1);
        }
        for (QWidget* control : std::initializer_list<QWidget*>{m_targetMETs, m_rampMinutes, m_maxSpeed,
                                                                m_row1, m_row2, m_row3, m_usePredicted})
            control->setVisible(ramp);
    }
    UpdateTest();
}

// Runs on each change of text, so it corrects a number while it is being typed. If the ramp may
// not change, the test's values replace the typed one.
void QVXGXSettingsKinoraPanel::OnRampValueChanged(QVXVTKEdit* field)
{
    if (!MayChange(QVXVisit::GXTestSetting::Ramp))
    {
        ShowTestRamp();
        return;
    }
    const double limit = FieldLimit(field);
    // Speed and METs may have decimals; the other fields are read as whole numbers here.
    const bool whole = field != m_maxSpeed && field != m_targetMETs;
    const double value = whole ? double(field->GetEditVal()) : field->GetEditFPVal();
    const double clamped = std::clamp(value, 0.0, limit);
    // The text is replaced only when the number is out of range: 45 freewheel minutes becomes 30.
    // Rewriting it each time would disturb the cursor and turn a half-typed decimal back into a
    // whole number.
    if (clamped != value)
    {
        const bool writing = m_writingFields;
        // setText sends textChanged again; with the flag up the correction does not call this
        // handler a second time.
        m_writingFields = true;
        field->setText(QString::fromStdString(whole ? std::to_string(int(clamped)) : ShortestText(clamped)));
        m_writingFields = writing;
    }
    UpdateTest();
}

// Writes the whole page into the test and the visit, each group behind its own permission, so a
// partly locked test takes only what may still change. It returns true on both paths, even when
// there is nothing to write to.
bool QVXGXSettingsKinoraPanel::UpdateTest()
{
    using Setting = QVXVisit::GXTestSetting;
    QVXGXTest* test = Test();
    QVXVisit* visit = m_screen.Context().visit;
    // During a fill the fields hold a mix of old and new values, which would otherwise overwrite
    // the test before it has been shown.
    if (m_initialising || test == nullptr || visit == nullptr)
        return true;
    test->SetModified(true);
    if (m_selectedScript != nullptr)
    {
        if (MayChange(Setting::Script))
        {
            test->SetScriptName(m_selectedScript->GetName());
            test->SetScriptType(m_selectedScript->GetScriptType());
        }
        ShowForScriptType(test->GetScriptType());
        if (QVXStravoRegistry* settings = m_screen.Context().settings)
        {
            // Remembered as the script that FillScripts selects for the next test without a script
            // name.
            settings->GXDlg.nGXScriptID = m_selectedScript->GetKey().GetLongKey();
            settings->MarkChosen("Stravo\\GXDlg", {"nGXScriptID"});
        }
    }
    if (MayChange(Setting::BodyFat))
    {
        char bodyFat[64];
        // Written with six decimals, so 21.5 is kept as 21.500000; FillFromVisit reads it back
        // with atof.
        std::snprintf(bodyFat, sizeof bodyFat, "%f", m_bodyFat->GetEditFPVal());
        visit->SetVisitAuxData(AUX_BODY_FAT, bodyFat);
    }
    if (MayChange(Setting::BloodPressures))
    {
        // Joined as systolic/diastolic, such as 120/80, the form that SplitPressure takes apart.
        visit->SetVisitAuxData(AUX_SUPINE_BP,
                               (m_supine[0]->text() + "/" + m_supine[1]->text()).toStdString());
        visit->SetVisitAuxData(AUX_STANDING_BP,
                               (m_standing[0]->text() + "/" + m_standing[1]->text()).toStdString());
    }
    if (m_selectedScript != nullptr && MayChange(Setting::ScriptSettings))
    {
        // The same rule as in ApplySettingsToNewTest; the two must stay in step, or editing the
        // page would change how a new test detects breaths.
        const int type = m_selectedScript->GetScriptType();
        test->SetBreathDetectMode(type == QVXGXDlg::SCRIPT_CANOPY || type == QVXGXDlg::SCRIPT_DIRECT_CONNECT
                                      ? DETECT_CO2
                                      : DETECT_FLOW);
    }
    if (m_selectedProtocol != nullptr && MayChange(Setting::Protocol))
    {
        test->SetProtocolName(m_selectedProtocol->GetName());
        test->SetExRamp(m_selectedProtocol->IsRamp());
    }
    if (m_selectedProtocol != nullptr && MayChange(Setting::Ramp))
    {
        const QVXVariable* speed = SpeedVariable();
        // Minutes go back to seconds, and the cast cuts off any fraction: 3 becomes 180 and 2.5
        // becomes 150.
        test->SetExRampFreewheelTime(int32_t(m_freewheel->GetDouble() * 60.0));
        test->SetExRampWatts(m_workRate->GetDouble());
        test->SetExRampTime(int32_t(m_rampMinutes->GetDouble() * 60.0));
        // The reverse of the conversion used to show the speed. Without it the display unit's
        // number would be stored as if it were the program's own.
        test->SetExRampSpeed(speed != nullptr ? speed->FromDisplayUnits(m_maxSpeed->GetDouble())
                                              : m_maxSpeed->GetDouble());
        const double mets = m_targetMETs->GetDouble();
        // A target of 0 is replaced by the predicted METs, as the label on the page promises.
        test->SetExRampMETs(mets != 0.0 ? mets : visit->GetGXPredicteds().METSTreadmill);
    }
    CopyScriptSettings();
    return true;
}

// ---------------------------------------------------------------------------

QVXGXSettingsPanel::QVXGXSettingsPanel(QVXGXDlg& screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    // Made with this widget as parent, the stack becomes its layout, which the cast in ShowPage
    // relies on.
    auto* stack = new QStackedLayout(this);
    m_kinora = new QVXGXSettingsKinoraPanel(screen, this);
    m_kinora->setObjectName("kinoraPage");
    m_deadSpace = new QVXGXSettingsDeadSpacePnl(screen, this);
    m_deadSpace->setObjectName("deadSpacePage");
    // The order of adding gives the page numbers: 0 for the Kinora page and 1 for the dead spaces.
    stack->addWidget(m_kinora);
    stack->addWidget(m_deadSpace);
    connect(m_kinora, &QVXGXSettingsKinoraPanel::NextPage, this, &QVXGXSettingsPanel::OnNextPage);
    connect(m_deadSpace, &QVXGXSettingsDeadSpacePnl::NextPage, this, &QVXGXSettingsPanel::OnNextPage);
}

void QVXGXSettingsPanel::Fill()
{
    // The Kinora page writes the test's dead spaces that the other shows.
    m_kinora->Fill();
    m_deadSpace->LoadFromTest();
    m_deadSpace->RefreshEnabling();
    ShowPage(0);
}

// Readies the visit's test for another run: it is released, given its starting values, and then
// both pages are brought into line with it.
void QVXGXSettingsPanel::PrepareNewTest()
{
    QVXVisit* visit = m_screen.Context().visit;
    // Has to come first, because the steps below ask the visit what may change and must get the
    // answer for the released test.
    if (visit != nullptr)
        visit->GetGXTest().ReleaseForNewRun();
    m_kinora->ApplySettingsToNewTest();
    // The page shows what the new test runs with, unless the technician
    // has typed his own, which the Start writes next.
    if (!m_deadSpace->IsChanged())
        m_deadSpace->LoadFromTest();
    RefreshEnabling();
}

// Drops dead spaces that were typed but not applied. LoadFromTest also lowers the changed flag, so
// a later Apply cannot write them into the stored test.
void QVXGXSettingsPanel::ShowStoredTestAgain()
{
    m_deadSpace->LoadFromTest();
    RefreshEnabling();
}

void QVXGXSettingsPanel::RefreshEnabling()
{
    m_kinora->EnableForReview();
    m_deadSpace->RefreshEnabling();
}

void QVXGXSettingsPanel::ShowPage(int page)
{
    // Wraps around: the button on page 1 asks for page 2, which does not exist, and so returns to
    // page 0. A third page would need this bound raised.
    m_page = page >= 2 ? 0 : page;
    static_cast<QStackedLayout*>(layout())->setCurrentIndex(m_page);
}

void QVXGXSettingsPanel::OnNextPage()
{
    ShowPage(m_page + 1);
}
