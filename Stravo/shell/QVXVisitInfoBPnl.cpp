/*
 * Shows a visit's ambient conditions and lets the operator enter the staff names and pick a
 * protocol. Create loads the controls first and connects the change handlers afterwards; an edit
 * then marks the visit as modified, and SaveFields acts on that mark. A protocol change is tracked
 * separately, because taking a new protocol also rewrites the stage entries in the visit log. The
 * protocol list refers to entries of m_protocols by index, so the two must be filled together.
 */
#include "QVXVisitInfoBPnl.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXPressure.h"
#include "QVXResComboBox.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"
#include "QVXVisitPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
constexpr int STAFF_NAME_LENGTH = 50;
constexpr int TEMPERATURE_DECIMALS = 1;
// On this hardware the visit follows no pulmonary-function protocol.
constexpr int HARDWARE_WITHOUT_PROTOCOL = 32;

// The tests whose data tie the visit to its protocol; the exercise tests
// do not.
constexpr QVXVisit::TestFlag PF_TESTS[] = {
    QVXVisit::FVLTest,      QVXVisit::SVCTest,  QVXVisit::MVVTest,      QVXVisit::FRCTest,
    QVXVisit::DLCOTest,     QVXVisit::SBN2Test, QVXVisit::DeltaCO2Test, QVXVisit::StrapRawTest,
    QVXVisit::StrapTGVTest, QVXVisit::FOTTest,  QVXVisit::MipMepTest,   QVXVisit::StaticTest,
    QVXVisit::DynamicTest,  QVXVisit::P100Test, QVXVisit::BloodTest,    QVXVisit::PlethTest,
    QVXVisit::NICOTest,
};

// LoadFields uses this variable to turn the visit's temperature into display units; the id tells
// it which quantity it stands for.
QVXVariable TemperatureVariable()
{
    QVXVariable temperature;
    temperature.SetVariableId(QVXVariable::TemperatureVariableId);
    return temperature;
}

// Taking no focus keeps these values out of the tab order, and they are left out of KeyboardFields
// as well.
QLineEdit* ReadOnlyValue(QWidget* page, int left)
{
    auto* value = QVXPlaceOnPage(new QLineEdit(page), left, 50);
    value->setReadOnly(true);
    value->setAlignment(Qt::AlignRight);
    value->setFocusPolicy(Qt::NoFocus);
    return value;
}
} // namespace

QVXVisitInfoBPnl::QVXVisitInfoBPnl(QWidget* parent) : QWidget(parent)
{
    hide();
}

QVXVisitInfoBPnl::~QVXVisitInfoBPnl() = default;

// The unit codes must be known before BuildControls names them in the labels. Without settings the
// codes stay 0 and the protocol controls are shown.
bool QVXVisitInfoBPnl::Create(const QVXVisitHubContext& context, QVXVTKKeyboardPnl* keyboard)
{
    m_context = context;
    m_keyboard = keyboard;
    if (m_context.settings != nullptr)
    {
        m_pressureUnitCode = m_context.settings->PressureUnit;
        m_temperatureUnitCode = m_context.settings->TemperatureUnit;
    }
    BuildControls();
    LoadFields();
    // Connected after loading, so that showing the visit changes nothing.
    const auto visitChanged = [this]
    {
        if (m_context.visit != nullptr)
            m_context.visit->SetModified(true);
    };
    connect(m_physician, &QLineEdit::textChanged, this, visitChanged);
    connect(m_technician, &QLineEdit::textChanged, this, visitChanged);
    // The extra flag keeps a mere change of physician or technician from making SaveFields take
    // the protocol again.
    connect(m_protocolList, &QComboBox::currentIndexChanged, this,
            [this, visitChanged]
            {
                visitChanged();
                m_protocolChanged = true;
            });
    const bool protocolShown =
        m_context.settings == nullptr || m_context.settings->nHardwareType != HARDWARE_WITHOUT_PROTOCOL;
    m_protocolLabel->setVisible(protocolShown);
    m_protocolList->setVisible(protocolShown);
    return true;
}

void QVXVisitInfoBPnl::BuildControls()
{
    m_pressureUnitLabel = QVXPageLabel(0, this, 140, 26);
    m_pressureUnitLabel->setText(QString::fromStdString(QVXPressureUnitName(m_pressureUnitCode)));
    m_temperatureUnitLabel = QVXPageLabel(0, this, 56, 20);
    m_temperatureUnitLabel->setText(QString::fromStdString(QVXTemperatureUnitName(m_temperatureUnitCode)));

    m_temperature = ReadOnlyValue(this, 4);
    m_pressure = ReadOnlyValue(this, 88);
    m_humidity = ReadOnlyValue(this, 172);
    m_physician = QVXPlaceOnPage(new QLineEdit(this), 4, 104);
    m_technician = QVXPlaceOnPage(new QLineEdit(this), 112, 104);
    m_physician->setMaxLength(STAFF_NAME_LENGTH);
    m_technician->setMaxLength(STAFF_NAME_LENGTH);
    m_next = QVXPlaceOnPage(new QPushButton(QString::fromStdString(QVXStravoLoadString(IDS_PAGE_NEXT)), this),
                            224, 24);
    connect(m_next, &QPushButton::clicked, this, &QVXVisitInfoBPnl::NextPageRequested);
    m_protocolLabel = QVXPageLabel(IDS_PAGE_PROTOCOL, this, 4, 100);
    m_protocolList = QVXPlaceOnPage(new QVXResComboBox(this), 4, 212);

    // Values and units share a row without overlapping: temperature runs from 4 to 54 with its
    // unit at 56, pressure from 88 to 138 with its unit at 140, and humidity from 172 to 222 with
    // the percent sign at 224.
    QVXLayOutPageRows(
        {{QVXPageLabel(IDS_PAGE_TEMPERATURE, this, 4, 80), QVXPageLabel(IDS_PAGE_PRESSURE, this, 88, 80),
          QVXPageLabel(IDS_PAGE_HUMIDITY, this, 172, 76)},
         {m_temperature, m_pressure, m_humidity, m_temperatureUnitLabel, m_pressureUnitLabel,
          QVXPageLabel(IDS_PAGE_PERCENT, this, 224, 14)},
         {QVXPageLabel(IDS_PAGE_PHYSICIAN, this, 4, 104), QVXPageLabel(IDS_PAGE_TECHNICIAN, this, 112, 104)},
         {m_physician, m_technician, m_next},
         {m_protocolLabel},
         {m_protocolList}});
}

void QVXVisitInfoBPnl::LoadFields()
{
    QVXVisit* visit = m_context.visit;
    if (visit == nullptr)
        return;
    // Auxiliary slot 1 holds the physician and slot 2 the technician; SaveFields must write to the
    // same slots.
    m_physician->setText(QString::fromStdString(visit->GetVisitAuxData(1)));
    m_technician->setText(QString::fromStdString(visit->GetVisitAuxData(2)));

    QVXPressure pressure;
    pressure.Set(visit->GetBarPress(), QVXPressure::MmHg);
    pressure.ConvertTo(m_pressureUnitCode);
    m_pressure->setText(QVXPageText(pressure.value, 0));
    m_temperature->setText(
        QVXPageText(TemperatureVariable().ToDisplayUnits(visit->GetTemperature()), TEMPERATURE_DECIMALS));
    // Rounding before formatting leaves the decision on an exact half to RoundedToDecimals instead
    // of to the format.
    m_humidity->setText(
        QString::fromStdString(QVXFormat("%0.0f", RoundedToDecimals(visit->GetHumidity(), 0))));

    FillProtocolList();
    UpdateProtocolEnable();
    visit->SetModified(!visit->Exists());
}

// Needs a visit, which LoadFields has checked, and must run before the change handlers are
// connected: clearing and selecting in the list emit the same signal as an operator's choice.
void QVXVisitInfoBPnl::FillProtocolList()
{
    m_protocols.Clear();
    if (m_context.dataStore != nullptr)
    {
        // An empty table is no failure; a database error or a closed
        // database is.
        const std::string earlierError = m_context.dataStore->GetLastError();
        // The earlier error is held as a copy, so that it still has the old text to compare with
        // after this call.
        if (m_context.dataStore->Load(&m_protocols) != DS_LOAD_SUCCESS)
        {
            const std::string& error = m_context.dataStore->GetLastError();
            if (!m_context.dataStore->IsOpened() || error != earlierError)
                QVXReportFailure(m_context, QVXStravoLoadString(IDS_PAGE_CANT_LOAD_PROTOCOLS), error);
            // Whatever a failed load had already read is dropped, so a partial table is not
            // offered for choice.
            m_protocols.Clear();
        }
    }

    m_protocolList->clear();
    const std::string& visitProtocol = m_context.visit->GetProtocol().GetName();
    // A retired protocol stays listed for the visit that follows it.
    for (int index = 0; index < m_protocols.GetCount(); ++index)
    {
        // The item data is the index in m_protocols, not the row in the list. If entry 1 of three
        // is inactive and not the visit's own, the two rows carry 0 and 2, and choosing the second
        // row gives back entry 2.
        const QVXPFProtocol* protocol = m_protocols.GetItemAs(index);
        if (protocol->IsActive() || protocol->GetName() == visitProtocol)
            m_protocolList->AddItemAndData(protocol->GetName(), index);
    }
    m_protocolList->SelectItemByName(visitProtocol);
}

// Works the state out afresh from the test flags on each call, so the list is enabled again if the
// flags have gone back to zero.
void QVXVisitInfoBPnl::UpdateProtocolEnable()
{
    if (m_context.visit == nullptr)
        return;
    bool holdsData = false;
    for (QVXVisit::TestFlag test : PF_TESTS)
        holdsData = holdsData || m_context.visit->GetTestFlag(test) != 0;
    m_protocolList->setEnabled(!holdsData);
}

std::vector<std::pair<QWidget*, int>> QVXVisitInfoBPnl::KeyboardFields() const
{
    return {{m_physician, QVXVTKKeyboardPnl::Text},
            {m_technician, QVXVTKKeyboardPnl::Text},
            {m_protocolList, QVXVTKKeyboardPnl::ListSelection}};
}

bool QVXVisitInfoBPnl::SaveFields()
{
    QVXVisit* visit = m_context.visit;
    if (visit == nullptr || !visit->IsModified())
        return true;
    visit->SetVisitAuxData(1, m_physician->text().toStdString());
    visit->SetVisitAuxData(2, m_technician->text().toStdString());
    // Taken once per change: without this test each save of a modified visit would remove the
    // logged stages and start the protocol at its first stage again.
    if (m_protocolChanged)
    {
        m_protocolChanged = false;
        TakeSelectedProtocol();
    }

    // The ambient values are shown rounded and read-only: the visit keeps
    // the values it was given.
    return true;
}

// Gives the visit the chosen protocol, then replaces its logged stage starts with one for the
// first stage. Without a usable selection it returns before changing anything.
void QVXVisitInfoBPnl::TakeSelectedProtocol()
{
    QVXVisit& visit = *m_context.visit;
    int index = -1;
    if (!m_protocolList->GetSelItemData(index) || index < 0 || index >= m_protocols.GetCount())
        return;
    QVXPFProtocol protocol = *m_protocols.GetItemAs(index);
    // The full record brings the stages; without it the protocol is used as
    // listed.
    if (m_context.dataStore != nullptr)
    {
        // Loaded into a second copy, so that a failed load cannot spoil the listed record used in
        // its place.
        QVXPFProtocol full = protocol;
        if (m_context.dataStore->Load(&full) == DS_LOAD_SUCCESS)
            protocol = full;
    }
    visit.SetProtocol(protocol);

    QVXVisitLogEntriesCollection& log = visit.GetVisitLog();
    // Runs backwards because a removal moves the later entries down. With stage entries at 1 and 2
    // of four, 2 goes first and then 1, and the former entry 3 ends at 1 without any entry being
    // skipped.
    for (int entry = log.GetCount() - 1; entry >= 0; --entry)
    {
        if (log.GetItemAs(entry)->GetType() != QVXVisitLogEntry::ProtocolStageStarted)
            continue;
        // Remove works on the current entry, so the index has to be set first.
        log.SetCurrentIndex(entry);
        log.Remove();
    }
    const QVXPFProtocolStage* firstStage =
        protocol.GetStages().GetCount() > 0 ? protocol.GetStages().GetItemAs(0) : nullptr;
    // With no stages the old stage entries stay removed and no new start is logged.
    if (firstStage == nullptr)
        return;
    QVXVisitLogEntry stageStarted;
    stageStarted.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    stageStarted.SetText(firstStage->GetLabel());
    // The stage is logged as started at the visit's own time, not at the moment of saving, and
    // goes in at the head of the log.
    stageStarted.SetTime(visit.GetVisitDateTime());
    log.SetCurrentIndex(0);
    log.Insert(stageStarted);
    visit.SetLastPFProtocolStageIndex(firstStage->GetIndex());
}
