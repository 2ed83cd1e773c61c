/*
 * Runs the screen that prints a visit's reports, from building its controls to sending each report
 * to a printer or a PDF file. Filling the screen ticks the boxes from the settings, renews the
 * visit's interpretation and attaches a calculation server to the patient file and the graphs.
 * Every report button then ends in PrintWith, which asks for comments if wanted, presets the PDF
 * file and calls the report; the report's target comes from OpenReportTarget. The controls must
 * exist before the screen is filled, and the PDF file must be preset before a PDF target is
 * opened.
 */
#include "QVXReportsDlg.h"

#include "QVXCommentsDlg.h"
#include "QVXCompleteSpirometryReport.h"
#include "QVXKinoraReportSettingsPnl.h"
#include "QVXKinoraSummaryReport.h"
#include "QVXKinoraTrendReport.h"
#include "QVXGXTimeDownReport.h"
#include "QVXNLHEPReport.h"
#include "QVXPFPredictedReasons.h"
#include "QVXPrimaryCareInterpretation.h"
#include "QVXReportStrings.h"
#include "QVXStatusDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXVisitDlg.h"
#include "QVXWaitCursor.h"

#include "IQVXExCalc.h"
#include "QVXDataStore.h"
#include "QVXExpectedFailure.h"
#include "QVXGlobalHelpers.h"
#include "QVXPDFOutputFolder.h"
#include "QVXPFConsult.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXUIHooks.h"
#include "QVXVTKPrint.h"
#include "QVXTrendCtrl.h"
#include "QVXVisit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

namespace
{
const char* const GENERAL_KEY = "SOFTWARE\\Velorant\\Stravo\\General";
const char* const PRINT_TO_PDF_VALUE = "bPrintToPDF";
const char* const PDF_OUTPUT_PATH_VALUE = "strPDFOutputPath";
// An operating mode of 0 selects the primary-care interpretation and the primary-care wording when
// no printer is found. Where there are no settings at all, both tests come out as not primary
// care.
const int PRIMARY_CARE_MODE = 0;
// Statement library, limits, degrees and borderline rules of the
// interpretation.
const char* const RULE_FILES[4] = {"Dr#2Lib.cfg", "Dr#2Lmt.cfg", "Dr#2Deg.cfg", "Dr#2Bdr.cfg"};
// Fixed English names, so a PDF file name does not vary with the workstation's language. Indexed
// by month minus 1: month 3 gives MONTHS[2], "Mar".
const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Positions are in layout units that the builder scales to pixels, as x, y, width, height. An
// entry with text id 0 carries its caption as a literal instead. The two check boxes and the
// Kinora panel are not listed: CreateControls makes them itself from the rectangles below.
const QVXControlEntry CONTROLS[] = {
    {QVXReportsDlg::IDC_PULMONARY_GROUP,
     QVXControlKind::GroupBox,
     IDS_RPT_GROUP_PULMONARY,
     nullptr,
     {19, 9, 106, 141}},
    {QVXReportsDlg::IDC_SPIROMETRY,
     QVXControlKind::Button,
     IDS_RPT_BUTTON_SPIROMETRY,
     nullptr,
     {28, 23, 88, 25}},
    {QVXReportsDlg::IDC_NLHEP, QVXControlKind::Button, IDS_RPT_BUTTON_NLHEP, nullptr, {28, 55, 88, 25}},
    {QVXReportsDlg::IDC_GAS_EXCHANGE_GROUP,
     QVXControlKind::GroupBox,
     IDS_RPT_KINORA,
     nullptr,
     {129, 9, 106, 141}},
    {QVXReportsDlg::IDC_SUMMARY, QVXControlKind::Button, IDS_RPT_BUTTON_SUMMARY, nullptr, {138, 23, 88, 25}},
    {QVXReportsDlg::IDC_NINE_PANEL, QVXControlKind::Button, IDS_RPT_KINORA, nullptr, {138, 55, 88, 25}},
    {QVXReportsDlg::IDC_TIME_DOWN,
     QVXControlKind::Button,
     IDS_RPT_BUTTON_TIME_DOWN,
     nullptr,
     {138, 86, 88, 25}},
    {QVXReportsDlg::IDC_TREND, QVXControlKind::Button, IDS_RPT_BUTTON_TREND, nullptr, {138, 118, 88, 25}},
    {QVXReportsDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {5, 165, 30, 25}},
    {QVXReportsDlg::IDC_BROWSE, QVXControlKind::Button, IDS_RPT_BUTTON_BROWSE, nullptr, {41, 165, 30, 25}},
    {QVXReportsDlg::IDC_PDF_PATH, QVXControlKind::Label, 0, "", {81, 178, 167, 10}},
};
// Over the pulmonary group, a little taller.
const QRect KINORA_PANEL_UNITS{19, 4, 106, 151};
// The two boxes and the PDF path label form three rows beside Back and Browse: the first ends at
// 152 + 11 = 163, the second runs from 165 to 176 and the label starts at 178. Moving one means
// checking the other two.
const QRect COMMENTS_BOX_UNITS{82, 152, 164, 11};
const QRect GENERATE_PDF_BOX_UNITS{82, 165, 164, 11};

QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

// A PDF's paper where the workstation stands: Letter in the US, A4 elsewhere.
QPageSize ReportPaper()
{
    // Qt keeps a separate imperial system for the UK, so a British locale does not match here and
    // gets A4.
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

std::string ChooseFolder(QWidget* parent, const std::string& shown)
{
    // Qt returns an empty string when the operator cancels, which OnBrowse takes as keeping the
    // present folder.
    return QFileDialog::getExistingDirectory(parent, Text(IDS_RPT_SELECT_PDF_FOLDER),
                                             QString::fromStdString(shown))
        .toStdString();
}

void WriteGeneral(const char* name, const QVXSettingsValue& value)
{
    QVXSettingsKey key = QVXSettingsKey::Create(QVXMachineSettings(), GENERAL_KEY);
    key.SetValue(name, value);
    key.Close();
}

// The PDF folder of a fresh data home.
std::string DefaultPdfFolder()
{
    return DefaultPDFOutputFolder();
}

// Gives an empty string when the key or the value is absent or the value is not a string, so
// callers need only test for empty.
std::string StoredPdfFolder()
{
    QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), GENERAL_KEY);
    QVXSettingsValue value;
    std::string folder;
    if (key.IsValid() && key.QueryValue(PDF_OUTPUT_PATH_VALUE, value) && value.type == QVX_REG_SZ)
        folder = value.text;
    key.Close();
    return folder;
}
} // namespace

QVXReportsDlg::QVXReportsDlg(const QVXReportSources& sources, QWidget* parent)
    : QVXTouchPage(parent), m_sources(sources), m_folderChooser(ChooseFolder),
      m_printerFinder(QPrinterInfo::defaultPrinter)
{
    // The default hooks call back into this object and last as long as it does; the setters can
    // replace each of them. A replaced target factory also takes over the printer search and its
    // message, since both sit in DefaultTarget.
    m_targetFactory = [this](bool pdf) { return DefaultTarget(pdf); };
    m_commentsRunner = [this](QWidget* owner)
    {
        // The visit is fetched when the dialog is to run, not when the hook is made, so it is the
        // one current at that moment; without a visit nothing opens.
        if (QVXVisit* visit = m_sources.Visit())
        {
            QVXCommentsDlg comments(*visit, owner);
            comments.exec();
        }
    };
}

QVXReportsDlg::~QVXReportsDlg()
{
    // The trend graph is a child widget, which Qt deletes only in the base class destructor, after
    // the m_server member has been released. The graphs must therefore let go of the server here,
    // while it still exists.
    m_spirometryGraph.Detach();
    if (m_trendGraph != nullptr)
        m_trendGraph->DetachCalcObject();
    // Detaches only what CreateCalcServer managed to attach. The patient file itself belongs to
    // the program and stays open.
    if (m_server && m_serverAttached)
        m_server->DetachExistingPatientFile();
}

void QVXReportsDlg::CreateControls()
{
    // Must come first: the look-ups by id below find the controls made here, and the Kinora panel
    // takes its scale from the builder.
    BuildControls(CONTROLS, QVXReportLoadString);
    // The Kinora panel takes the pulmonary group's place; its Spirometry
    // button prints the spirometry report.
    m_kinoraPanel = new QVXKinoraReportSettingsPnl(m_sources, Builder().Scale(), this);
    m_kinoraPanel->setGeometry(Builder().Pixels(KINORA_PANEL_UNITS));
    // Hidden, not removed: the buttons keep their ids and are still connected further down.
    for (int hidden : {IDC_PULMONARY_GROUP, IDC_SPIROMETRY, IDC_NLHEP})
        if (QWidget* control = Control(hidden))
            control->hide();
    // Queued, so the report starts from the event loop once the panel's own signal handling has
    // returned, not in the middle of it.
    connect(m_kinoraPanel, &QVXKinoraReportSettingsPnl::SpirometryRequested, this,
            &QVXReportsDlg::OnSpirometryReport, Qt::QueuedConnection);
    connect(ControlAs<QPushButton>(IDC_SUMMARY), &QPushButton::clicked, this,
            &QVXReportsDlg::OnSummaryReport);
    connect(ControlAs<QPushButton>(IDC_NINE_PANEL), &QPushButton::clicked, this,
            &QVXReportsDlg::OnKinoraReport);
    connect(ControlAs<QPushButton>(IDC_TIME_DOWN), &QPushButton::clicked, this,
            &QVXReportsDlg::OnTimeDownReport);
    connect(ControlAs<QPushButton>(IDC_TREND), &QPushButton::clicked, this, &QVXReportsDlg::OnTrendReport);
    m_trendGraph = new QVXTrendCtrl(this);
    m_trendGraph->hide();
    // The trend names each visit without a predicted value and why, as the
    // visit's own grids do.
    m_trendGraph->Trend().PredictedReason =
        [this](const QVXPatient& patient, QVXVisit& visit, int testType, int variableId)
    {
        // Computed anew for each question, because the trend asks about several visits and the
        // reason must belong to the visit passed in, not to the current one.
        QVXPFPredictedReasons reasons;
        reasons.Compute(m_sources.dataStore, m_sources.settings, &patient, &visit);
        return reasons.Reason(PF_TEST_TYPE(testType), variableId);
    };
    m_comments = new QCheckBox(Text(IDS_RPT_BOX_COMMENTS), this);
    m_comments->setGeometry(Builder().Pixels(COMMENTS_BOX_UNITS));
    m_generatePdf = new QCheckBox(Text(IDS_RPT_BOX_GENERATE_PDF), this);
    m_generatePdf->setGeometry(Builder().Pixels(GENERATE_PDF_BOX_UNITS));
    m_pdfPath = ControlAs<QLabel>(IDC_PDF_PATH);
    connect(ControlAs<QPushButton>(IDC_SPIROMETRY), &QPushButton::clicked, this,
            &QVXReportsDlg::OnSpirometryReport);
    connect(ControlAs<QPushButton>(IDC_NLHEP), &QPushButton::clicked, this, &QVXReportsDlg::OnNlhepReport);
    connect(ControlAs<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this, &QVXReportsDlg::OnBrowse);
    // The boxes use clicked, which Qt sends for the operator's action but not for setChecked.
    // Ticking them from the settings in FillFromDomain thus writes nothing back.
    connect(m_generatePdf, &QCheckBox::clicked, this, &QVXReportsDlg::OnGeneratePdf);
    connect(m_comments, &QCheckBox::clicked, this, &QVXReportsDlg::OnComments);
}

void QVXReportsDlg::FillFromDomain()
{
    if (QVXStravoRegistry* settings = m_sources.settings)
    {
        m_comments->setChecked(settings->General.bComments != 0);
        m_generatePdf->setChecked(settings->General.bPrintToPDF != 0);
        if (m_pdfPath != nullptr)
            m_pdfPath->setText(QString::fromStdString(settings->General.strPDFOutputPath));
    }
    RefreshInterpretation();
    CreateCalcServer();
    m_kinoraPanel->OnInitDialog();
}

// Works out the interpretation by the method of the operating mode and replaces the visit's
// statement only if the text differs. Each early return leaves the old statement in place, and
// FillFromDomain goes on with the rest of the screen.
void QVXReportsDlg::RefreshInterpretation()
{
    QVXVisit* visit = m_sources.Visit();
    if (visit == nullptr)
        return;
    std::string statement;
    const bool primaryCare =
        m_sources.settings != nullptr && m_sources.settings->General.nOperatingMode == PRIMARY_CARE_MODE;
    if (primaryCare)
    {
        QVXPrimaryCareInterpretation interpretation(m_sources);
        statement = interpretation.Interpret();
    }
    else
    {
        if (m_sources.dataStore == nullptr)
            return;
        // Without its rule files the interpretation would replace the
        // visit's statement by an empty one.
        for (const char* ruleFile : RULE_FILES)
        {
            // The folder and the name are joined without a separator, so the folder text must end
            // in one.
            const std::string path = QVXPFConsult::s_configFolder + ruleFile;
            // With an error code a path that cannot be examined counts as missing instead of
            // throwing.
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error))
            {
                QVX_LOG_ONLY("Interpretation rule file missing: %s", path.c_str());
                return;
            }
        }
        // One pool for the three test types, filled from a fresh collection per type. A type that
        // fails to load adds nothing, and the interpretation goes on with the others.
        QVXVariablesCollection variables;
        for (int testType : {PF_TEST_TYPE_FVC, PF_TEST_TYPE_SVC, PF_TEST_TYPE_MVV})
        {
            QVXVariablesCollection loaded;
            loaded.SetTestType(testType);
            if (m_sources.dataStore->Load(&loaded, 1) == DS_LOAD_SUCCESS)
                for (const QVXVariable& variable : loaded.GetItems())
                    variables.Append(variable);
        }
        QVXPFConsult consult;
        consult.LoadVisitValues(variables, *visit);
        // The order in RULE_FILES matters: positions 0 to 3 are library, limits, degrees and
        // borderline rules. The consult gets the bare names, without the folder used in the check
        // above.
        consult.m_libraryFileName = RULE_FILES[0];
        consult.m_limitFileName = RULE_FILES[1];
        consult.m_degreeFileName = RULE_FILES[2];
        consult.m_borderlineFileName = RULE_FILES[3];
        consult.Interpret(visit);
        statement = consult.m_consultText;
    }
    // An unchanged text ends here, so merely opening the screen neither marks the visit as
    // modified nor stores it again.
    if (statement == visit->GetPFConsult())
        return;
    visit->SetPFConsult(statement);
    visit->SetModified(true);
    if (m_visitStorer)
        m_visitStorer();
}

// Sets the viewing right before the session is handed over, then creates the server, gives it the
// units, attaches the patient file and last binds the graphs. If no server can be made the
// operator is told and the screen stays open, with CalcServer() null and both graphs unbound.
void QVXReportsDlg::CreateCalcServer()
{
    // The workstation has the patient open already; its own server only
    // views that patient file for the reports, it changes nothing.
    m_session.Role.SetRight(QVXRole::ViewPatient, true);
    m_server = QVXCreateExCalc(CALC_PROGID, m_session);
    if (!m_server)
    {
        QVXMessageBox(QVXReportLoadString(IDS_RPT_NO_CALC_SERVER), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    if (const QVXStravoRegistry* settings = m_sources.settings)
        m_server->SetUnits(int16_t(settings->SIUnit), int16_t(settings->HeightUnit),
                           int16_t(settings->WeightUnit), int16_t(settings->nLimitCalculations),
                           int16_t(settings->SpeedUnit), int16_t(settings->TemperatureUnit),
                           int16_t(settings->PressureUnit));
    // Only S_OK counts as attached; after another result the flag stays false and the destructor
    // skips the detach. The graphs are bound to the server in either case.
    if (m_sources.patientFile != nullptr &&
        m_server->AttachExistingPatientFile(m_sources.patientFile) == S_OK)
        m_serverAttached = true;
    m_spirometryGraph.Attach(m_server.get());
    m_trendGraph->AttachCalcObject(m_server.get());
}

bool QVXReportsDlg::IsGeneratePdf() const
{
    // Reads as unticked until CreateControls has made the box, which means paper.
    return m_generatePdf != nullptr && m_generatePdf->isChecked();
}

bool QVXReportsDlg::IsCommentsTicked() const
{
    return m_comments != nullptr && m_comments->isChecked();
}

std::unique_ptr<QVXPrintTarget> QVXReportsDlg::DefaultTarget(bool pdf)
{
    // Uses the file name that PreparePdfOutput has preset, so PrintWith runs that step before the
    // report asks for its target.
    if (pdf)
        return QVXVTKPrint::PdfFileTarget(GetPDFOutputFile(), ReportPaper());
    // An empty finder gives a null printer, which ends in the same message as a workstation
    // without one. The caller then gets no target and must be ready for null.
    const QPrinterInfo printer = m_printerFinder ? m_printerFinder() : QPrinterInfo();
    if (printer.isNull())
    {
        QVXMessageBox(NoPrinterMessage(), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return nullptr;
    }
    return std::make_unique<QVXPrintPagedTarget>(
        std::make_unique<QPrinter>(printer, QPrinter::HighResolution));
}

std::string QVXReportsDlg::NoPrinterMessage() const
{
    const bool primaryCare =
        m_sources.settings != nullptr && m_sources.settings->General.nOperatingMode == PRIMARY_CARE_MODE;
    return QVXReportLoadString(primaryCare ? IDS_RPT_NO_PRINTER_PRIMARY_CARE : IDS_RPT_NO_PRINTER);
}

std::unique_ptr<QVXPrintTarget> QVXReportsDlg::OpenReportTarget()
{
    // An empty factory can be installed through the setter, and calling an empty std::function
    // would throw.
    if (!m_targetFactory)
        return nullptr;
    return m_targetFactory(IsGeneratePdf());
}

std::string QVXReportsDlg::PdfFileName(const std::string& lastName, const QVXOleDateTime& visitTime,
                                       const std::string& kindWord)
{
    // An invalid visit time leaves the single underscore, so last name "Last" and kind "Kinora"
    // give "Last_Kinora". The validity test also keeps the month index within the table.
    char stamp[64] = "_";
    // Month 3, day 5 and 14:07:09 give "_Mar_05_", the year in four digits and "_14_07_09_". The
    // zero padding keeps the parts at a fixed width, 22 characters in all for a four-digit year,
    // well within the buffer.
    if (visitTime.GetStatus() == QVXOleDateTime::Status::Valid)
        std::snprintf(stamp, sizeof stamp, "_%s_%02d_%04d_%02d_%02d_%02d_", MONTHS[visitTime.GetMonth() - 1],
                      visitTime.GetDay(), visitTime.GetYear(), visitTime.GetHour(), visitTime.GetMinute(),
                      visitTime.GetSecond());
    return SanitizeFileNamePart(lastName + stamp + kindWord);
}

bool QVXReportsDlg::PreparePdfOutput(const std::string& kindWord)
{
    QVXVisit* visit = m_sources.Visit();
    const std::string lastName =
        m_sources.patientFile != nullptr ? m_sources.patientFile->GetPatient().GetLastName() : std::string();
    // The folder the chooser shows is the one the PDF goes to. Until the
    // program first stores its settings, the machine settings do not hold
    // it yet: the output set-up reads it there.
    std::string folder = m_sources.settings != nullptr ? m_sources.settings->General.strPDFOutputPath : "";
    // The folder in the loaded settings wins; the stored one is used only when that is empty. With
    // neither, the operator is told and nothing prints.
    if (folder.empty())
        folder = StoredPdfFolder();
    if (folder.empty())
    {
        QVXMessageBox(QVXReportLoadString(IDS_RPT_PDF_FOLDER_NOT_SET), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    if (folder == DefaultPdfFolder())
    {
        // Made on first use; a folder the operator chose is never made
        // here, a missing one is reported.
        std::error_code error;
        // The error code keeps a failed creation from throwing.
        std::filesystem::create_directories(folder, error);
    }
    // Written before SetPDFOutputFile is called, and only when the two differ: a folder that was
    // itself read from the store is not written back.
    if (folder != StoredPdfFolder())
        WriteGeneral(PDF_OUTPUT_PATH_VALUE, QVXSettingsValue::String(folder));
    std::string name = PdfFileName(lastName, visit ? visit->GetVisitDateTime() : QVXOleDateTime(), kindWord);
    if (SetPDFOutputFile(name))
        return true;
    std::string message = QVXReportLoadString(IDS_RPT_PDF_FOLDER_MISSING);
    // Replaces the two characters of "%1" with the folder; a text without the placeholder is shown
    // as it is.
    const size_t place = message.find("%1");
    if (place != std::string::npos)
        message.replace(place, 2, folder);
    QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return false;
}

void QVXReportsDlg::AskComments()
{
    if (IsCommentsTicked() && m_commentsRunner)
        m_commentsRunner(this);
}

void QVXReportsDlg::PrintWith(const char* kindWord, bool asksComments, const std::function<void()>& print)
{
    // Comments come first, because the report is built only inside print() and so finds the visit
    // as the comments dialog left it. If the PDF cannot be prepared the report is dropped, but the
    // comments already entered stay in the visit.
    if (asksComments)
        AskComments();
    if (IsGeneratePdf() && !PreparePdfOutput(kindWord))
        return;
    // The wait cursor and the status box are locals, so they last until print() has returned.
    QVXWaitCursor wait;
    // Modeless and painted at once: the report prints without returning to
    // the event loop. A chooser made hidden for one report shows it over
    // the screen it was made from.
    QVXStatusDlg status(isVisible() ? static_cast<QWidget*>(this) : parentWidget());
    status.SetText(QVXReportLoadString(IDS_RPT_PRINTING), QVXStatusDlg::AlignCenter);
    print();
}

// Serves report classes that are built from the sources and print with the chooser as argument.
// The report lives only inside the callback, which PrintWith runs before it returns.
template <typename Report> void QVXReportsDlg::PrintReport(const char* kindWord, bool asksComments)
{
    PrintWith(kindWord, asksComments,
              [this]
              {
                  Report report(m_sources);
                  report.Print(this);
              });
}

void QVXReportsDlg::OnSpirometryReport()
{
    PrintReport<QVXCompleteSpirometryReport>(KIND_SPIROMETRY, true);
}

void QVXReportsDlg::OnNlhepReport()
{
    PrintReport<QVXNLHEPReport>(KIND_NLHEP, false);
}

// The member pointer chooses which print method runs, so both reports share one set-up. The visits
// and the option are read from the panel at print time, after Setup's caller has shown the status
// box.
void QVXReportsDlg::PrintKinoraSummary(const char* kindWord, void (QVXKinoraSummaryReport::*print)())
{
    PrintWith(kindWord, false,
              [this, print]
              {
                  QVXKinoraSummaryReport report;
                  report.Setup(this, m_sources, m_kinoraPanel->RestingVisit(), m_kinoraPanel->ExerciseVisit(),
                               m_kinoraPanel->GetReportOption());
                  (report.*print)();
              });
}

void QVXReportsDlg::OnSummaryReport()
{
    PrintKinoraSummary(KIND_KINORA_SUMMARY, &QVXKinoraSummaryReport::PrintSummary);
}

void QVXReportsDlg::OnKinoraReport()
{
    PrintKinoraSummary(KIND_KINORA, &QVXKinoraSummaryReport::PrintPanels);
}

void QVXReportsDlg::OnTimeDownReport()
{
    const QVXVisit* visit = m_sources.Visit();
    const QVXVisit::TestFlag exerciseTests[] = {QVXVisit::TreadmillTest, QVXVisit::BikeTest,
                                                QVXVisit::NKTVentTest, QVXVisit::NKTCanopyTest,
                                                QVXVisit::NKTStandardTest};
    bool any = false;
    // One non-zero flag is enough: with only the bike test set, the second pass makes it true and
    // the later flags are no longer looked up. Without a visit it stays false, and the operator
    // gets the message before being asked for comments or a PDF file.
    for (QVXVisit::TestFlag flag : exerciseTests)
        any = any || (visit != nullptr && visit->GetTestFlag(flag) != 0);
    if (!any)
    {
        QVXMessageBox(QVXReportLoadString(IDS_RPT_NO_GX_DATA), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    PrintReport<QVXGXTimeDownReport>(KIND_TIME_DOWN, true);
}

void QVXReportsDlg::OnTrendReport()
{
    PrintWith(KIND_KINORA_TREND, false,
              [this]
              {
                  QVXKinoraTrendReport report;
                  // The graph passed here was bound to the calculation server when the screen was
                  // filled.
                  report.Setup(this, m_sources, m_kinoraPanel->RestingVisit(), m_kinoraPanel->ExerciseVisit(),
                               m_trendGraph);
                  report.Print();
              });
}

void QVXReportsDlg::OnGeneratePdf()
{
    // Stored at once, while the copy in the loaded settings follows in OnBack. Printing is not
    // affected by the difference, as it reads the box itself.
    WriteGeneral(PRINT_TO_PDF_VALUE, QVXSettingsValue::DWord(IsGeneratePdf() ? 1 : 0));
    if (m_sources.settings != nullptr)
        m_sources.settings->MarkChosen("Stravo\\General", {PRINT_TO_PDF_VALUE});
}

void QVXReportsDlg::OnBrowse()
{
    // The browser opens on the folder shown.
    const std::string shown =
        m_sources.settings != nullptr ? m_sources.settings->General.strPDFOutputPath : "";
    std::string chosen = m_folderChooser ? m_folderChooser(this, shown) : std::string();
    if (!chosen.empty() && m_sources.settings != nullptr)
    {
        // Gives the folder a closing slash without doubling it: "/data/out" becomes "/data/out/",
        // while "/" stays as it is.
        if (chosen.back() != '/')
            chosen += '/';
        m_sources.settings->General.strPDFOutputPath = chosen;
        m_sources.settings->MarkChosen("Stravo\\General", {PDF_OUTPUT_PATH_VALUE});
        if (m_pdfPath != nullptr)
            m_pdfPath->setText(QString::fromStdString(chosen));
    }
    // Also runs after a cancel, and then stores the folder that was already set.
    if (m_sources.settings != nullptr)
        WriteGeneral(PDF_OUTPUT_PATH_VALUE,
                     QVXSettingsValue::String(m_sources.settings->General.strPDFOutputPath));
}

void QVXReportsDlg::OnComments()
{
    if (m_sources.settings == nullptr)
        return;
    // Changes the loaded settings only; unlike the PDF tick, nothing is written to the machine
    // settings here.
    m_sources.settings->General.bComments = IsCommentsTicked() ? 1 : 0;
    m_sources.settings->MarkChosen("Stravo\\General", {"bComments"});
}

void QVXReportsDlg::OnBack()
{
    if (m_sources.settings != nullptr)
        m_sources.settings->General.bPrintToPDF = IsGeneratePdf() ? 1 : 0;
    if (IsGeneratePdf())
        ResetPDFOutputFile();
    reject();
}

void QVXInstallReportScreens(QVXVisitDlg& hub)
{
    hub.SetScreen(QVXVisitDlg::ReportsScreen,
                  [](QVXVisitDlg& owner)
                  {
                      // A new chooser for each opening, destroyed when the function ends, so its
                      // server is detached from the patient file before the hub goes on.
                      QVXReportsDlg chooser(QVXReportSources::Application(), &owner);
                      chooser.SetVisitStorer([&owner] { owner.StorePatientAndVisit(); });
                      chooser.exec();
                  });
    hub.SetScreen(QVXVisitDlg::PrimaryCareReport,
                  [](QVXVisitDlg& owner)
                  {
                      // Made hidden for the one report it prints.
                      QVXReportsDlg chooser(QVXReportSources::Application(), &owner);
                      // Must be set before OnInitDialog, since filling the screen may change the
                      // interpretation and needs the storer then.
                      chooser.SetVisitStorer([&owner] { owner.StorePatientAndVisit(); });
                      // No exec() follows, so the set-up is called directly. It must precede the
                      // report, because a box not yet made reads as unticked and the PDF setting
                      // would be ignored.
                      chooser.OnInitDialog();
                      chooser.OnNlhepReport();
                  });
}
