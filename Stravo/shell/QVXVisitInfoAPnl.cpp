/*
 * Builds the page's input controls, fills them from the patient and visit of the given context,
 * and writes the operator's edits back through validation. Create fixes the order: unit codes,
 * controls, values, change handlers, focus. From then on an edit marks the patient or the visit as
 * modified, and SaveFields uses those marks to decide what to copy and check, the patient before
 * the visit. Weight and height are held in the visit in kilograms and centimetres and pass through
 * the configured units on the way to the screen and back.
 */
#include "QVXVisitInfoAPnl.h"

#include "QVXDataStore.h"
#include "QVXDateTime.h"
#include "QVXHeight.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVisit.h"
#include "QVXVisitPage.h"
#include "QVXWeight.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace
{
constexpr int NAME_LENGTH = 30;
constexpr int ID_LENGTH = 20;
constexpr int MEASUREMENT_DECIMALS = 2;
// A birth date without a complete year is kept as this date, which the
// patient's check refuses.
const QVXOleDateTime NO_BIRTH_DATE(1700, 1, 1, 0, 0, 0);

QString Text(int stringId)
{
    return QString::fromStdString(QVXStravoLoadString(stringId));
}

// The masked edit takes digits where the locale's date picture has them.
QString BirthDateMask()
{
    QVXDateTime date;
    QString mask = QString::fromStdString(date.GetDateMask());
    // In a Qt input mask '9' demands a digit and '0' merely permits one, so the field accepts a
    // partly typed date. A picture of 99/99/9999 becomes 00/00/0000;_ with the underscore shown
    // for each blank.
    mask.replace('9', '0');
    return mask + ";_";
}
} // namespace

QVXVisitInfoAPnl::QVXVisitInfoAPnl(QWidget* parent) : QWidget(parent)
{
    // A child widget hidden explicitly stays hidden when its parent is shown, until show() is
    // called on the page itself.
    hide();
}

QVXVisitInfoAPnl::~QVXVisitInfoAPnl() = default;

// The unit codes must be set before BuildControls, which writes the unit names into the labels.
// Handlers are connected after LoadFields because textChanged also fires on setText, and loading
// would otherwise count as an edit. Without settings both unit codes stay 0.
bool QVXVisitInfoAPnl::Create(const QVXVisitHubContext& context, QVXVTKKeyboardPnl* keyboard)
{
    m_context = context;
    m_keyboard = keyboard;
    if (m_context.settings != nullptr)
    {
        m_weightUnitCode = m_context.settings->WeightUnit;
        m_heightUnitCode = m_context.settings->HeightUnit;
    }
    BuildControls();
    LoadFields();
    ConnectChangeHandlers();
    SetInitialFocus();
    demographicsChanged = false;
    return true;
}

void QVXVisitInfoAPnl::BuildControls()
{
    m_weightUnitLabel = QVXPageLabel(0, this, 202, 18);
    m_weightUnitLabel->setText(QString::fromStdString(QVXWeightUnitName(m_weightUnitCode)));
    m_heightUnitLabel = QVXPageLabel(0, this, 134, 18);
    m_heightUnitLabel->setText(QString::fromStdString(QVXHeightUnitName(m_heightUnitCode)));

    m_gender = QVXPlaceOnPage(new QVXResComboBox(this), 88, 64);
    // Each entry carries its enum code. LoadFields selects by that code and SavePatient reads it
    // back, so neither the order of the entries nor their translated text matters.
    m_gender->AddItemAndData(QVXStravoLoadString(IDS_PAGE_MALE), Male);
    m_gender->AddItemAndData(QVXStravoLoadString(IDS_PAGE_FEMALE), Female);
    m_gender->AddItemAndData(QVXStravoLoadString(IDS_PAGE_UNSPECIFIED), SexUnspecified);
    m_race = QVXPlaceOnPage(new QVXResComboBox(this), 156, 64);
    m_race->AddItemAndData(QVXStravoLoadString(IDS_PAGE_CAUCASIAN), Caucasian);
    m_race->AddItemAndData(QVXStravoLoadString(IDS_PAGE_BLACK), Black);
    m_race->AddItemAndData(QVXStravoLoadString(IDS_PAGE_HISPANIC), Hispanic);
    m_race->AddItemAndData(QVXStravoLoadString(IDS_PAGE_ASIAN), Asian);
    m_race->AddItemAndData(QVXStravoLoadString(IDS_PAGE_UNSPECIFIED), RaceUnspecified);

    m_birthDate = QVXPlaceOnPage(new QLineEdit(this), 4, 80);
    m_birthDate->setInputMask(BirthDateMask());
    m_birthDate->setAlignment(Qt::AlignRight);

    m_lastName = QVXPlaceOnPage(new QLineEdit(this), 4, 80);
    m_firstName = QVXPlaceOnPage(new QLineEdit(this), 88, 80);
    m_middleName = QVXPlaceOnPage(new QLineEdit(this), 172, 76);
    for (QLineEdit* name : {m_lastName, m_firstName, m_middleName})
        name->setMaxLength(NAME_LENGTH);
    m_id = QVXPlaceOnPage(new QLineEdit(this), 4, 80);
    m_id->setMaxLength(ID_LENGTH);
    m_height = QVXPlaceOnPage(new QLineEdit(this), 88, 44);
    m_weight = QVXPlaceOnPage(new QLineEdit(this), 156, 44);
    m_height->setAlignment(Qt::AlignRight);
    m_weight->setAlignment(Qt::AlignRight);
    m_next = QVXPlaceOnPage(new QPushButton(Text(IDS_PAGE_NEXT), this), 224, 24);
    connect(m_next, &QPushButton::clicked, this, &QVXVisitInfoAPnl::NextPageRequested);

    // Each inner list is one row, and its controls must not overlap. In the last row height runs
    // from 88 to 132, its unit from 134 to 152, weight from 156 to 200 and its unit from 202 to
    // 220.
    QVXLayOutPageRows({{QVXPageLabel(IDS_PAGE_LAST, this, 4, 80), QVXPageLabel(IDS_PAGE_FIRST, this, 88, 80),
                        QVXPageLabel(IDS_PAGE_MIDDLE, this, 172, 76)},
                       {m_lastName, m_firstName, m_middleName},
                       {QVXPageLabel(IDS_PAGE_ID, this, 4, 80), QVXPageLabel(IDS_PAGE_GENDER, this, 88, 64),
                        QVXPageLabel(IDS_PAGE_RACE, this, 156, 64)},
                       {m_id, m_gender, m_race, m_next},
                       {QVXPageLabel(IDS_PAGE_DOB, this, 4, 80), QVXPageLabel(IDS_PAGE_HEIGHT, this, 88, 64),
                        QVXPageLabel(IDS_PAGE_WEIGHT, this, 156, 64)},
                       {m_birthDate, m_height, m_weight, m_heightUnitLabel, m_weightUnitLabel}});
}

// Leaves the fields blank if either the patient or the visit is missing, and then touches no
// modified mark.
void QVXVisitInfoAPnl::LoadFields()
{
    QVXPatient* patient = m_context.patient;
    QVXVisit* visit = m_context.visit;
    if (patient == nullptr || visit == nullptr)
        return;
    m_lastName->setText(QString::fromStdString(patient->GetLastName()));
    m_firstName->setText(QString::fromStdString(patient->GetFirstName()));
    m_middleName->setText(QString::fromStdString(patient->GetMiddleName()));
    m_id->setText(QString::fromStdString(patient->GetIDNumber()));
    m_gender->SelectItemByData(patient->GetSexListID());
    m_race->SelectItemByData(patient->GetRaceListID());

    bool valid = false;
    const QVXDateTime birthDate(patient->GetBirthday(), valid);
    if (valid && !birthDate.IsEmpty())
    {
        std::string text;
        birthDate.FormatDate(text);
        m_birthDate->setText(QString::fromStdString(text));
    }
    else
    {
        m_birthDate->setText(QString());
    }

    QVXWeight weight;
    // The shown text is rounded to two decimals, so reading it back can shift the stored value.
    // With pounds as the unit, 70 kg shows as 154.32, which converts back to about 69.998 kg.
    // SaveFields therefore skips a visit that is not modified.
    weight.Set(visit->GetWeight(), QVXWeight::Kilogram);
    weight.ConvertTo(m_weightUnitCode);
    m_weight->setText(QVXPageText(weight.value, MEASUREMENT_DECIMALS));
    QVXHeight height;
    height.Set(visit->GetHeight(), QVXHeight::Centimetre);
    height.ConvertTo(m_heightUnitCode);
    m_height->setText(QVXPageText(height.value, MEASUREMENT_DECIMALS));

    // A new patient and a new visit are written by the screen's first save.
    if (!patient->Exists())
        patient->SetModified(true);
    // Unlike the patient's mark, which is just set for a new patient, this one is assigned both
    // ways: a stored visit starts out unmodified, whatever its mark was before.
    visit->SetModified(!visit->Exists());
}

// Sorts the fields by what an edit affects: names and ID mark the patient, sex, race and birth
// date also set demographicsChanged, and height and weight mark the visit and set it too.
void QVXVisitInfoAPnl::ConnectChangeHandlers()
{
    const auto patientChanged = [this]
    {
        if (m_context.patient != nullptr)
            m_context.patient->SetModified(true);
    };
    // The inner handler is captured by value because the connections outlive this function's local
    // variables.
    const auto patientDemographicsChanged = [this, patientChanged]
    {
        patientChanged();
        demographicsChanged = true;
    };
    const auto visitDemographicsChanged = [this]
    {
        if (m_context.visit != nullptr)
            m_context.visit->SetModified(true);
        demographicsChanged = true;
    };
    for (QLineEdit* text : {m_lastName, m_firstName, m_middleName, m_id})
        connect(text, &QLineEdit::textChanged, this, patientChanged);
    connect(m_birthDate, &QLineEdit::textChanged, this, patientDemographicsChanged);
    connect(m_gender, &QComboBox::currentIndexChanged, this, patientDemographicsChanged);
    connect(m_race, &QComboBox::currentIndexChanged, this, patientDemographicsChanged);
    connect(m_height, &QLineEdit::textChanged, this, visitDemographicsChanged);
    connect(m_weight, &QLineEdit::textChanged, this, visitDemographicsChanged);
}

// Puts the focus where work is expected: the last name for a new patient, the height for a new
// visit of a stored patient, and the Next button when both are stored. A missing patient or visit
// counts as a new patient.
void QVXVisitInfoAPnl::SetInitialFocus()
{
    if (m_context.patient == nullptr || m_context.visit == nullptr || !m_context.patient->Exists())
    {
        m_lastName->setFocus();
        return;
    }
    if (!m_context.visit->Exists())
    {
        // After the screen has settled, so that the selection stays.
        QMetaObject::invokeMethod(this, &QVXVisitInfoAPnl::OnSetFocusHeight, Qt::QueuedConnection);
        return;
    }
    m_next->setFocus();
}

// Runs from the event queue, and Qt drops the queued call if the page is destroyed first. Without
// a keyboard the height still gets the focus and the selection.
void QVXVisitInfoAPnl::OnSetFocusHeight()
{
    m_height->setFocus();
    m_height->selectAll();
    if (m_keyboard != nullptr)
        m_keyboard->SetInputFocus(m_height, QVXVTKKeyboardPnl::DecimalNumber);
}

// The birth date asks for whole numbers because its input mask already supplies the separators.
std::vector<std::pair<QWidget*, int>> QVXVisitInfoAPnl::KeyboardFields() const
{
    return {{m_lastName, QVXVTKKeyboardPnl::Text},         {m_firstName, QVXVTKKeyboardPnl::Text},
            {m_middleName, QVXVTKKeyboardPnl::Text},       {m_id, QVXVTKKeyboardPnl::Text},
            {m_gender, QVXVTKKeyboardPnl::ListSelection},  {m_race, QVXVTKKeyboardPnl::ListSelection},
            {m_birthDate, QVXVTKKeyboardPnl::WholeNumber}, {m_height, QVXVTKKeyboardPnl::DecimalNumber},
            {m_weight, QVXVTKKeyboardPnl::DecimalNumber}};
}

// The patient goes first, and a refusal there returns before the visit is touched. The modified
// marks are not cleared here. The visit's mark belongs to the visit, so an edit made on another
// page holding the same visit also makes this page write its measurements again.
bool QVXVisitInfoAPnl::SaveFields()
{
    if (m_context.patient == nullptr || m_context.visit == nullptr)
        return true;
    if (m_context.patient->IsModified() && !SavePatient())
        return false;
    if (m_context.visit->IsModified() && !SaveVisitMeasurements())
        return false;
    return true;
}

bool QVXVisitInfoAPnl::SavePatient()
{
    QVXPatient& patient = *m_context.patient;
    patient.SetLastName(m_lastName->text().toStdString());
    patient.SetFirstName(m_firstName->text().toStdString());
    patient.SetMiddleName(m_middleName->text().toStdString());
    patient.SetIDNumber(m_id->text().toStdString());
    // The start value -1 matches none of the list codes, so it cannot pass for a chosen sex if the
    // list has no selection to give.
    int sex = -1;
    m_gender->GetSelItemData(sex);
    patient.SetSexListID(sex);
    int race = -1;
    m_race->GetSelItemData(race);
    patient.SetRaceListID(race);

    // Only a complete year makes a date; anything less is kept as a date
    // the check refuses.
    const QString birthText = m_birthDate->text();
    QVXOleDateTime birthday = NO_BIRTH_DATE;
    // Looks for a run of exactly four digits, at either end or between separators. 03/04/1985
    // matches through 1985, while 03/04/19 has just two-digit runs and leaves birthday at
    // NO_BIRTH_DATE.
    static const QRegularExpression completeYear("(^|\\D)\\d{4}(\\D|$)");
    if (completeYear.match(birthText).hasMatch())
    {
        bool valid = false;
        const QVXDateTime parsed(birthText.toStdString(), valid);
        parsed.ToOleDateTime(birthday);
    }
    patient.SetBirthday(birthday);

    QVXValidationError error;
    if (!patient.Validate(error))
    {
        switch (error.errorCode)
        {
        case QVXPatient::LastNameMissing:
            Refuse(IDS_PAGE_LAST_NAME_REQUIRED, m_lastName, false);
            return false;
        case QVXPatient::IDNumberMissing:
            Refuse(IDS_PAGE_ID_REQUIRED, m_id, false);
            return false;
        case QVXPatient::BirthdayInvalid:
            Refuse(IDS_PAGE_INVALID_DOB, m_birthDate, false);
            return false;
        case QVXPatient::SexMissing:
            Refuse(IDS_PAGE_GENDER_REQUIRED, m_gender, false);
            return false;
        case QVXPatient::RaceMissing:
            Refuse(IDS_PAGE_RACE_REQUIRED, m_race, false);
            return false;
        // Errors that belong to no field handled here do not stop the save; control goes on to the
        // uniqueness check.
        default:
            break;
        }
    }
    // Must follow the copying above, since the store is asked about the patient as now typed.
    // Without a data store the check is skipped.
    if (m_context.dataStore != nullptr && !m_context.dataStore->IsUnique(&patient))
    {
        Refuse(IDS_PAGE_DUPLICATE_ID, m_id, false);
        return false;
    }
    return true;
}

// Relies on SaveFields having checked that patient and visit exist. The texts are read in the same
// unit codes that LoadFields showed them in, then converted to the visit's own units.
bool QVXVisitInfoAPnl::SaveVisitMeasurements()
{
    QVXVisit& visit = *m_context.visit;
    QVXWeight weight;
    weight.Set(float(QVXPageNumber(m_weight->text())), m_weightUnitCode);
    weight.ConvertTo(QVXWeight::Kilogram);
    visit.SetWeight(weight.value);
    QVXHeight height;
    height.Set(float(QVXPageNumber(m_height->text())), m_heightUnitCode);
    height.ConvertTo(QVXHeight::Centimetre);
    visit.SetHeight(height.value);
    // Set ahead of the syringe exit, so that the visit is tied to its patient whether or not its
    // measurements are checked.
    visit.SetPatient(m_context.patient);

    // A calibration syringe has no body measurements to check.
    if (m_context.patient->GetSyringeFlag() != 0)
        return true;
    QVXValidationError error;
    if (visit.Validate(error))
        return true;
    switch (error.errorCode)
    {
    case QVXVisit::HeightOutOfRange:
    // This page has no arm span field, so a visit lacking both values is sent to the height, the
    // one that can be entered here.
    case QVXVisit::ArmSpanAndHeightMissing:
        Refuse(IDS_PAGE_INVALID_HEIGHT, m_height, true);
        return false;
    case QVXVisit::WeightOutOfRange:
        Refuse(IDS_PAGE_INVALID_WEIGHT, m_weight, true);
        return false;
    default:
        return true;
    }
}

// The cast is unchecked, so selectText may be true just for a QLineEdit. The calls for the gender
// and race lists pass false.
void QVXVisitInfoAPnl::Refuse(int messageId, QWidget* field, bool selectText)
{
    field->setFocus();
    if (selectText)
        static_cast<QLineEdit*>(field)->selectAll();
    QVXMessageBox(QVXStravoLoadString(messageId), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}
