/*
 * Lets the operator choose a date range and see or print the calibrations stored in it. The two
 * date fields hold the range as text; the getters turn that text back into dates whenever they are
 * asked. A view button first checks the fields, then LoadRecords fetches the records and limits,
 * and last the panel shows them as pages or tables. Printing and saving column widths work on what
 * the panel shows at that moment, so they do nothing until a view has been filled.
 */
#include "QVXCalLogDlg.h"

#include "QVXDateDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXDateTime.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXSite.h"
#include "QVXTypedDate.h"
#include "QVXUIHooks.h"
#include "QVXWorkstation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXCalLogDlg::IDC_GROUP, QVXControlKind::GroupBox, 0, "Date Range", {4, 2, 170, 30}},
    {0, QVXControlKind::Label, 0, "From:", {8, 15, 20, 10}},
    {QVXCalLogDlg::IDC_START_DATE, QVXControlKind::Edit, 0, nullptr, {28, 13, 46, 13}},
    {QVXCalLogDlg::IDC_START_DATE_BUTTON, QVXControlKind::Button, 0, "...", {75, 13, 12, 13}},
    {0, QVXControlKind::Label, 0, "To:", {94, 15, 14, 10}},
    {QVXCalLogDlg::IDC_END_DATE, QVXControlKind::Edit, 0, nullptr, {108, 13, 46, 13}},
    {QVXCalLogDlg::IDC_END_DATE_BUTTON, QVXControlKind::Button, 0, "...", {155, 13, 12, 13}},
    {QVXCalLogDlg::IDC_CAL_REPORTS, QVXControlKind::Button, 0, "Cal Reports", {178, 10, 36, 16}},
    {QVXCalLogDlg::IDC_DEVICE_LOG, QVXControlKind::Button, 0, "Device Log", {216, 10, 36, 16}},
    {QVXCalLogDlg::IDC_PRINT, QVXControlKind::Button, 0, "Print", {186, 168, 30, 20}},
    {QVXCalLogDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {222, 165, 30, 25}},
};
// In pixels, because it is added to widget geometry.
constexpr int PANEL_GAP = 5;
const char* const TEXT_NOT_A_DATE =
    "The %s date \"%s\" is not a date: type it as %s, or pick it with the button "
    "beside it.";
const char* const TEXT_EMPTY_LOG = "No calibration of this workstation is stored from %s to %s.";

QVXOleDateTime Today(int hour, int minute, int second)
{
    // Takes the day from the program's clock object. std::tm counts years from 1900 and months
    // from 0, hence the two corrections.
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, hour, minute, second);
}

// Whether the year of a typed date has only two digits: no part of it
// is longer than two.
bool HasTwoDigitYear(const QString& text)
{
    // Counts the digits in a row. "1/2/26" never gets past two, while "1/2/2026" reaches three and
    // gives false. Text without digits gives true as well, so ask this about text already read as
    // a date.
    int run = 0;
    for (QChar c : text)
    {
        run = c.isDigit() ? run + 1 : 0;
        if (run > 2)
            return false;
    }
    return true;
}

// A two-digit year is the year ending so within the last 80 years (or the
// next 19): "26" is 2026, not 1926.
int YearOfTwoDigits(int twoDigits)
{
    // In 2026 the window runs from 1946 to 2045: 45 stays 2045, while 46 first becomes 2046 and
    // then 1946. The second branch matters late in a century: in 2090, 05 gives 2005, which is
    // before 2010 and so becomes 2105. The window is 100 years wide, so two digits have just one
    // year in it.
    const int thisYear = Today(0, 0, 0).GetYear();
    int year = thisYear - thisYear % 100 + twoDigits;
    if (year > thisYear + 19)
        year -= 100;
    else if (year < thisYear - 80)
        year += 100;
    return year;
}

// The day a field holds; not valid when it holds no date.
QVXOleDateTime FieldDate(const QLineEdit* field, int hour, int minute, int second)
{
    // YearOfTwoDigits is handed over as the rule for short years. An invalid result goes back as
    // it is, so the callers can choose between a default and a message.
    const QVXOleDateTime date = QVXReadTypedDate(field->text().trimmed().toStdString(), YearOfTwoDigits);
    if (date.GetStatus() != QVXOleDateTime::Status::Valid)
        return date;
    return QVXOleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), hour, minute, second);
}

std::string DateText(const QVXOleDateTime& date)
{
    // A date that cannot be converted gives empty text, so WriteDate then clears its field.
    bool valid = false;
    QVXDateTime value(date, valid);
    std::string text;
    if (valid)
        value.FormatDate(text);
    return text;
}

void WriteDate(QLineEdit* field, const QVXOleDateTime& date)
{
    field->setText(QString::fromStdString(DateText(date)));
}
} // namespace

QVXCalLogDlg::QVXCalLogDlg(const QVXCalibrationContext& context, QWidget* parent)
    : QVXTouchPage(parent), m_context(context)
{
    setWindowTitle("Calibration Log");
}

QVXCalLogDlg::~QVXCalLogDlg() = default;

void QVXCalLogDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_startDate = ControlAs<QLineEdit>(IDC_START_DATE);
    m_endDate = ControlAs<QLineEdit>(IDC_END_DATE);
    QVXDateTime masks;
    masks.Initialize();
    // The date mask sets the longest text. At least 1 is kept because a maximum length of 0 would
    // let nothing be typed.
    for (QLineEdit* field : {m_startDate, m_endDate})
        field->setMaxLength(std::max(1, int(masks.GetDateMask().size())));
    // Without settings the panel gets a null pointer and works without remembered widths. As a
    // child of this page it is deleted by Qt.
    m_panel = new QVXCalSpreadPnl(m_context.settings ? &m_context.settings->CalLog : nullptr, this);
    m_panel->hide();
    m_emptyNote = new QLabel(this);
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setWordWrap(true);
    m_emptyNote->hide();
    connect(Button(IDC_CAL_REPORTS), &QPushButton::clicked, this, &QVXCalLogDlg::OnCalReports);
    connect(Button(IDC_DEVICE_LOG), &QPushButton::clicked, this, &QVXCalLogDlg::OnDeviceLog);
    connect(Button(IDC_START_DATE_BUTTON), &QPushButton::clicked, this, &QVXCalLogDlg::OnStartDateButton);
    connect(Button(IDC_END_DATE_BUTTON), &QPushButton::clicked, this, &QVXCalLogDlg::OnEndDateButton);
    connect(Button(IDC_PRINT), &QPushButton::clicked, this, &QVXCalLogDlg::OnPrint);
}

void QVXCalLogDlg::FillFromDomain()
{
    const QVXOleDateTime today = Today(0, 0, 0);
    // The range starts as this year up to today. Only the day survives in the fields; the getters
    // add the time of day again.
    SetStartDate(QVXOleDateTime(today.GetYear(), 1, 1, 0, 0, 0));
    SetEndDate(Today(23, 59, 59));
    PlacePanel();
}

void QVXCalLogDlg::resizeEvent(QResizeEvent* event)
{
    QVXTouchPage::resizeEvent(event);
    PlacePanel();
}

void QVXCalLogDlg::PlacePanel()
{
    QWidget* group = Control(IDC_GROUP);
    QWidget* close = Control(IDC_CLOSE);
    // A resize can arrive before the controls have been made, so there may be nothing to place
    // yet.
    if (m_panel == nullptr || group == nullptr || close == nullptr)
        return;
    // In Qt, bottom() is the last pixel inside the rectangle. A group at 10 with height 60 ends at
    // 69, so the panel starts at 69 + 1 + 5 = 75.
    const int top = group->geometry().bottom() + 1 + PANEL_GAP;
    const int bottom = close->geometry().top() - PANEL_GAP;
    m_panel->setGeometry(0, top, width(), std::max(0, bottom - top));
    if (m_emptyNote != nullptr)
        m_emptyNote->setGeometry(m_panel->geometry());
}

void QVXCalLogDlg::SetStartDate(const QVXOleDateTime& date)
{
    WriteDate(m_startDate, date);
}

void QVXCalLogDlg::SetEndDate(const QVXOleDateTime& date)
{
    WriteDate(m_endDate, date);
}

QVXOleDateTime QVXCalLogDlg::GetStartDate() const
{
    const QVXOleDateTime date = FieldDate(m_startDate, 0, 0, 0);
    // Unreadable text gets the same fallback as an empty field. The view buttons call
    // DateFieldsReadable first, so that a typing mistake is not taken for an open range.
    return date.GetStatus() == QVXOleDateTime::Status::Valid ? date : QVXOleDateTime(1900, 1, 1, 0, 0, 0);
}

QVXOleDateTime QVXCalLogDlg::GetEndDate() const
{
    const QVXOleDateTime date = FieldDate(m_endDate, 23, 59, 59);
    return date.GetStatus() == QVXOleDateTime::Status::Valid ? date : Today(23, 59, 59);
}

void QVXCalLogDlg::RunDatePicker(QVXDateDlg& picker)
{
    picker.exec();
}

void QVXCalLogDlg::PickDate(QLineEdit* field, bool end)
{
    QVXDateDlg picker(this);
    // The picker opens on the day in the field, or on the getter's fallback when the field holds
    // no date.
    picker.date = end ? GetEndDate() : GetStartDate();
    RunDatePicker(picker);
    WriteDate(field, picker.date);
}

void QVXCalLogDlg::OnStartDateButton()
{
    PickDate(m_startDate, false);
}

void QVXCalLogDlg::OnEndDateButton()
{
    PickDate(m_endDate, true);
}

bool QVXCalLogDlg::DateFieldsReadable()
{
    const std::pair<QLineEdit*, const char*> fields[] = {{m_startDate, "start"}, {m_endDate, "end"}};
    // The start field is checked first and the loop ends at the first unreadable one, so the
    // operator gets one message at a time.
    for (const auto& [field, name] : fields)
    {
        const std::string text = field->text().trimmed().toStdString();
        // An empty field stands for the open end of the range.
        if (text.empty())
            continue;
        const QVXOleDateTime date = FieldDate(field, 0, 0, 0);
        if (date.GetStatus() == QVXOleDateTime::Status::Valid)
        {
            // The field shows the whole year it was read as.
            if (HasTwoDigitYear(field->text()))
                WriteDate(field, date);
            continue;
        }
        // Today's date, written the way the fields write theirs, shows the operator the expected
        // order and separators.
        const std::string example = DateText(Today(0, 0, 0));
        QVXMessageBox(QVXFormat(TEXT_NOT_A_DATE, name, text.c_str(), example.c_str()), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    return true;
}

int QVXCalLogDlg::LoadRecords()
{
    // Cleared before the check, so a missing data store or workstation ends in the empty note and
    // not in records of an earlier range.
    m_records.clear();
    if (m_context.dataStore != nullptr && m_context.workstation != nullptr)
    {
        m_context.dataStore->LoadCalRecs(m_context.workstation->GetKey(), GetStartDate(), GetEndDate(),
                                         m_records);
        // Another analyzer's calibrations say nothing about this one's.
        const uint8_t hardwareId = m_context.workstation->GetHardware().GetHardwareID();
        std::erase_if(m_records, [hardwareId](const QVXCalibrationRecord& record)
                      { return record.GetHardware().GetHardwareID() != hardwareId; });
    }
    if (m_records.empty())
    {
        m_panel->hide();
        m_emptyNote->setText(QString::fromStdString(
            QVXFormat(TEXT_EMPTY_LOG, DateText(GetStartDate()).c_str(), DateText(GetEndDate()).c_str())));
        m_emptyNote->show();
        return 0;
    }
    m_emptyNote->hide();
    // Cleared first so that no limit of an earlier load remains. The hardware ID is set before the
    // load to say whose limits are wanted; after the filter above, the first record's ID is that
    // of all the records.
    m_defaults.Clear();
    m_defaults.HardwareID = m_records.front().GetHardware().GetHardwareID();
    // Records exist only if the block above ran, so dataStore is not null here.
    m_context.dataStore->Load(&m_defaults);
    m_panel->show();
    return int(m_records.size());
}

void QVXCalLogDlg::OnCalReports()
{
    // The order matters: LoadRecords runs only when both fields could be read, and the panel is
    // filled only when at least one record was found.
    if (DateFieldsReadable() && LoadRecords() >= 1)
        m_panel->ShowCalReports(m_records, m_defaults);
}

void QVXCalLogDlg::OnDeviceLog()
{
    if (DateFieldsReadable() && LoadRecords() >= 1)
        m_panel->ShowDeviceLog(m_records, m_defaults);
}

bool QVXCalLogDlg::PanelShowsSomething() const
{
    // isHidden asks whether the panel itself was hidden. isVisible would also be false while the
    // page around it is not on the screen.
    return !m_panel->isHidden() && (m_panel->GetPage() >= 0 || m_panel->GetKindRecordCount() >= 1);
}

void QVXCalLogDlg::OnPrint()
{
    if (!PanelShowsSomething())
        return;
    // The file name has to be set before printing starts. If that fails, the operator is told and
    // nothing is printed; with PDF printing off, the name is not touched.
    if (m_context.settings != nullptr && m_context.settings->General.bPrintToPDF != 0 &&
        !SetPDFOutputFile(m_panel->GetPrintName()))
    {
        QVXMessageBox("The PDF file cannot be written: check the PDF folder setting.", QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        return;
    }
    // Print takes references, so empty objects stand in when the context has no site or
    // workstation.
    static const QVXSite noSite;
    static const QVXWorkstation noWorkstation;
    m_panel->Print(m_context.site ? *m_context.site : noSite,
                   m_context.workstation ? *m_context.workstation : noWorkstation);
}

void QVXCalLogDlg::OnBack()
{
    if (PanelShowsSomething())
        m_panel->SaveColumnWidths();
    reject();
}
