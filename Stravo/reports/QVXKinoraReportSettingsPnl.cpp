/*
 * Lets the user pick the summary option and the visits that feed the Kinora reports. The
 * constructor builds the controls and wires them; OnInitDialog must follow, since it sets the
 * current visit, shows the stored option and fills both lists. From then on the handlers keep
 * m_restingVisit and m_exerciseVisit in step with the user's choices, load the picked visit's test
 * data when there is a data store, and write the option back to the shared settings.
 */
#include "QVXKinoraReportSettingsPnl.h"

#include "QVXControlBuilder.h"
#include "QVXReportStrings.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXLoadProtocol.h"
#include "QVXPatientFile.h"
#include "QVXResComboBox.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace
{
const int OPTIONS_GROUP = 1;
const int VISITS_GROUP = 2;

const QVXControlEntry CONTROLS[] = {
    {OPTIONS_GROUP, QVXControlKind::GroupBox, IDS_RPT_REPORT_OPTIONS, nullptr, {0, 2, 106, 30}},
    {VISITS_GROUP, QVXControlKind::GroupBox, IDS_RPT_REPORTED_VISIT, nullptr, {0, 34, 106, 72}},
    {0, QVXControlKind::Label, IDS_RPT_RESTING, nullptr, {9, 46, 89, 11}},
    {QVXKinoraReportSettingsPnl::IDC_RESTING_VISIT, QVXControlKind::ComboBox, 0, nullptr, {9, 60, 89, 14}},
    {0, QVXControlKind::Label, IDS_RPT_EXERCISE, nullptr, {9, 76, 89, 11}},
    {QVXKinoraReportSettingsPnl::IDC_EXERCISE_VISIT, QVXControlKind::ComboBox, 0, nullptr, {9, 89, 89, 14}},
    {QVXKinoraReportSettingsPnl::IDC_SPIROMETRY,
     QVXControlKind::Button,
     IDS_RPT_BUTTON_SPIROMETRY,
     nullptr,
     {9, 111, 88, 25}},
};
// In the builder's dialog units, and inside the options box of the table above; the constructor
// turns them into pixels for the two radio buttons it makes itself.
const QRect BIOLOGICAL_AGE_UNITS{9, 11, 89, 8};
const QRect BIOLOGICAL_INDEX_UNITS{9, 21, 89, 8};

QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

} // namespace

QVXKinoraReportSettingsPnl::QVXKinoraReportSettingsPnl(const QVXReportSources& sources, double scale,
                                                       QWidget* parent)
    : QWidget(parent), m_sources(sources), m_builder(std::make_unique<QVXControlBuilder>(this, scale))
{
    m_builder->Build(CONTROLS, QVXReportLoadString);
    m_restingList = m_builder->ControlAs<QVXResComboBox>(IDC_RESTING_VISIT);
    m_exerciseList = m_builder->ControlAs<QVXResComboBox>(IDC_EXERCISE_VISIT);
    m_spirometry = m_builder->ControlAs<QPushButton>(IDC_SPIROMETRY);
    m_biologicalAge = new QRadioButton(Text(IDS_RPT_BIOLOGICAL_AGE), this);
    m_biologicalAge->setGeometry(m_builder->Pixels(BIOLOGICAL_AGE_UNITS));
    m_biologicalIndex = new QRadioButton(Text(IDS_RPT_BIOLOGICAL_INDEX), this);
    m_biologicalIndex->setGeometry(m_builder->Pixels(BIOLOGICAL_INDEX_UNITS));
    // The button ids equal the option values, and the group makes the two buttons exclusive. The
    // buttons and the group have the panel as parent, which deletes them.
    auto* options = new QButtonGroup(this);
    options->addButton(m_biologicalAge, OPTION_BIOLOGICAL_AGE);
    options->addButton(m_biologicalIndex, OPTION_BIOLOGICAL_INDEX);
    resize(m_builder->Pixels(QRect(0, 0, 106, 145)).size());

    // The clicked signal, unlike toggled, does not fire on setChecked, so showing the stored
    // option in OnInitDialog does not write it back.
    connect(m_biologicalAge, &QRadioButton::clicked, this, &QVXKinoraReportSettingsPnl::OnReportOption);
    connect(m_biologicalIndex, &QRadioButton::clicked, this, &QVXKinoraReportSettingsPnl::OnReportOption);
    // The activated signal fires only on a choice by the user: filling the lists and setting their
    // index in code loads no test data.
    if (m_restingList != nullptr)
        connect(m_restingList, &QComboBox::activated, this,
                &QVXKinoraReportSettingsPnl::OnRestingVisitChange);
    if (m_exerciseList != nullptr)
        connect(m_exerciseList, &QComboBox::activated, this,
                &QVXKinoraReportSettingsPnl::OnExerciseVisitChange);
    if (m_spirometry != nullptr)
        connect(m_spirometry, &QPushButton::clicked, this, &QVXKinoraReportSettingsPnl::OnSpirometry);
}

// Defined here, where QVXControlBuilder is a complete type; the header only declares it, which is
// not enough to destroy the unique_ptr.
QVXKinoraReportSettingsPnl::~QVXKinoraReportSettingsPnl() = default;

void QVXKinoraReportSettingsPnl::OnInitDialog()
{
    m_currentVisit = m_sources.Visit();
    // Without settings, or with a stored value other than OPTION_BIOLOGICAL_INDEX, Biological Age
    // is checked.
    const int option = m_sources.settings != nullptr ? m_sources.settings->ReportsDlg.nBioAgeIndex : 0;
    (option == OPTION_BIOLOGICAL_INDEX ? m_biologicalIndex : m_biologicalAge)->setChecked(true);
    FillVisitLists();
}

void QVXKinoraReportSettingsPnl::FillVisitLists()
{
    // Refilling drops an earlier choice. Both visits start at the current one even where a list
    // ends up showing no choice, so RestingVisit and ExerciseVisit can name a visit that is not in
    // their list.
    m_restingVisit = m_currentVisit;
    m_exerciseVisit = m_currentVisit;
    m_restingList->clear();
    m_exerciseList->clear();
    if (m_sources.patientFile == nullptr)
        return;
    QVXVisitsCollection& visits = m_sources.patientFile->GetVisits();
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        const QVXVisit* visit = visits.GetItemAs(index);
        if (visit == nullptr)
            continue;
        const std::string text = QVXReportVisitDateTime(*visit).toStdString();
        const bool current = IsCurrent(visit);
        if (QVXReportVisitHoldsExercise(*visit))
        {
            // The entry carries the index in the collection, because skipped visits shift the
            // positions: if only visits 0 and 2 hold exercise, the second entry carries 2. A visit
            // with both kinds of results goes into both lists.
            const int entry = m_exerciseList->AddItemAndData(text, index);
            if (current)
                m_exerciseList->setCurrentIndex(entry);
        }
        if (QVXReportVisitHoldsResting(*visit))
        {
            const int entry = m_restingList->AddItemAndData(text, index);
            if (current)
                m_restingList->setCurrentIndex(entry);
        }
    }
    // A list without the current visit shows no choice.
    for (QVXResComboBox* list : {m_restingList, m_exerciseList})
        if (!IsCurrent(VisitOfEntry(list)))
            list->setCurrentIndex(-1);
}

bool QVXKinoraReportSettingsPnl::IsCurrent(const QVXVisit* visit) const
{
    if (visit == nullptr || m_currentVisit == nullptr)
        return false;
    // Unstored visits share the empty key: only the visit itself is current.
    return visit == m_currentVisit ||
           (QVXIsKeySet(visit->GetKey()) && visit->GetKey() == m_currentVisit->GetKey());
}

int QVXKinoraReportSettingsPnl::GetReportOption() const
{
    return m_biologicalIndex->isChecked() ? OPTION_BIOLOGICAL_INDEX : OPTION_BIOLOGICAL_AGE;
}

void QVXKinoraReportSettingsPnl::OnReportOption()
{
    // Kept for the rest of the run; stored with the settings.
    if (m_sources.settings == nullptr)
        return;
    m_sources.settings->ReportsDlg.nBioAgeIndex = GetReportOption();
    m_sources.settings->MarkChosen("Stravo\\ReportsDlg", {"nBioAgeIndex"});
}

// Null when nothing is selected, when the entry has no data, or when its index lies outside the
// collection, which may have changed since the list was filled.
QVXVisit* QVXKinoraReportSettingsPnl::VisitOfEntry(QVXResComboBox* list) const
{
    int index = -1;
    if (list == nullptr || m_sources.patientFile == nullptr || list->currentIndex() < 0 ||
        !list->GetSelItemData(index))
        return nullptr;
    QVXVisitsCollection& visits = m_sources.patientFile->GetVisits();
    if (index < 0 || index >= visits.GetCount())
        return nullptr;
    return visits.GetItemAs(index);
}

void QVXKinoraReportSettingsPnl::OnRestingVisitChange()
{
    QVXVisit* visit = VisitOfEntry(m_restingList);
    // An entry without a visit leaves the former choice in force.
    if (visit == nullptr)
        return;
    m_restingVisit = visit;
    if (m_sources.dataStore != nullptr)
        m_sources.dataStore->LoadVisitTestData(visit, 1, 0);
}

void QVXKinoraReportSettingsPnl::OnExerciseVisitChange()
{
    QVXVisit* visit = VisitOfEntry(m_exerciseList);
    if (visit == nullptr)
        return;
    // Only the exercise side changes, so the two lists can name different visits.
    m_exerciseVisit = visit;
    if (m_sources.dataStore != nullptr)
        m_sources.dataStore->LoadVisitTestData(visit, 1, 0);
}
