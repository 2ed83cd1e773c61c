#pragma once

#include "QVXPrintedReport.h"
#include "QVXReportGraph.h"
#include "QVXTouchPage.h"

#include "QVXExCalcSession.h"
#include "QVXPrintTarget.h"

#include <QPrinterInfo>

#include <functional>
#include <memory>
#include <string>

class IQVXExCalc;
class QCheckBox;
class QLabel;
class QVXKinoraReportSettingsPnl;
class QVXKinoraSummaryReport;
class QVXTrendCtrl;
class QPushButton;

// The screen from which the operator prints the reports of the current
// visit, on paper or as PDF files. On opening it refreshes the visit's
// interpretation statement and binds its own calculation server to the
// program's patient file; the reports draw their headers and graphs
// through it. Each report button builds one report, lets it print and
// destroys it.
class QVXReportsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_NLHEP = 1159,
        IDC_SPIROMETRY = 1160,
        IDC_BACK = 1161,
        IDC_SUMMARY = 1167,
        IDC_TIME_DOWN = 1168,
        IDC_NINE_PANEL = 1169,
        IDC_GAS_EXCHANGE_GROUP = 1234,
        IDC_PULMONARY_GROUP = 1235,
        IDC_TREND = 1411,
        IDC_GENERATE_PDF = 1301,
        IDC_BROWSE = 1302,
        IDC_PDF_PATH = 1303,
        IDC_COMMENTS = 1346,
    };
    static constexpr const char* CALC_PROGID = "QVXExCalcLib.QVXExCalc.1";
    // Kind words of the PDF file names.
    static constexpr const char* KIND_NLHEP = "NLEP";
    static constexpr const char* KIND_SPIROMETRY = "Spirometry";
    static constexpr const char* KIND_KINORA_SUMMARY = "KinoraSummary";
    static constexpr const char* KIND_KINORA = "Kinora";
    static constexpr const char* KIND_KINORA_TREND = "KinoraTrend";
    static constexpr const char* KIND_TIME_DOWN = "GxTimeDown";

    // Where a report goes: a PDF file (the path already preset) or paper.
    using TargetFactory = std::function<std::unique_ptr<QVXPrintTarget>(bool pdf)>;
    // Asks for a folder, opening on the one shown; empty when the operator
    // cancels.
    using FolderChooser = std::function<std::string(QWidget* parent, const std::string& shown)>;
    // Runs the comments dialog on the visit.
    using CommentsRunner = std::function<void(QWidget* parent)>;
    // Stores patient and visit after the statement changed.
    using VisitStorer = std::function<void()>;
    // The printer reports go to on paper; a null one when none is set up.
    using PrinterFinder = std::function<QPrinterInfo()>;

    explicit QVXReportsDlg(const QVXReportSources& sources, QWidget* parent = nullptr);
    ~QVXReportsDlg() override;

    void SetTargetFactory(TargetFactory factory) { m_targetFactory = std::move(factory); }
    void SetFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void SetCommentsRunner(CommentsRunner runner) { m_commentsRunner = std::move(runner); }
    void SetVisitStorer(VisitStorer storer) { m_visitStorer = std::move(storer); }
    void SetPrinterFinder(PrinterFinder finder) { m_printerFinder = std::move(finder); }

    // What the reports use of the chooser.
    IQVXExCalc* CalcServer() const { return m_server.get(); }
    QVXReportGraph& SpirometryGraph() { return m_spirometryGraph; }
    QVXKinoraReportSettingsPnl* KinoraPanel() const { return m_kinoraPanel; }
    // The hidden trend graph the trend report draws with.
    QVXTrendCtrl* TrendGraph() const { return m_trendGraph; }
    bool IsGeneratePdf() const;
    bool IsCommentsTicked() const;
    std::unique_ptr<QVXPrintTarget> OpenReportTarget();
    // What a report says without a printer: what the operator can do in
    // the mode the chooser serves (the primary-care mode has no Generate
    // PDF box).
    std::string NoPrinterMessage() const;
    const QVXReportSources& Sources() const { return m_sources; }

    // The PDF file name of a report kind: last name, visit date and time,
    // kind word, the name passed through the file-name sanitiser.
    static std::string PdfFileName(const std::string& lastName, const QVXOleDateTime& visitTime,
                                   const std::string& kindWord);
    // Presets the PDF output file; false, after saying why, when the folder
    // is not set or missing.
    bool PreparePdfOutput(const std::string& kindWord);

    // Handlers.
    void OnSpirometryReport();
    void OnNlhepReport();
    void OnSummaryReport();
    void OnKinoraReport();
    void OnTimeDownReport();
    void OnTrendReport();
    void OnGeneratePdf();
    void OnBrowse();
    void OnComments();
    void OnBack() override;

    QCheckBox* GeneratePdfBox() const { return m_generatePdf; }
    QCheckBox* CommentsBox() const { return m_comments; }
    QLabel* PdfPathLabel() const { return m_pdfPath; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    void RefreshInterpretation();
    void CreateCalcServer();
    void AskComments();
    template <typename Report> void PrintReport(const char* kindWord, bool asksComments);
    // Asks for comments, prepares the PDF and shows the status box around
    // one print.
    void PrintWith(const char* kindWord, bool asksComments, const std::function<void()>& print);
    void PrintKinoraSummary(const char* kindWord, void (QVXKinoraSummaryReport::*print)());
    // The PDF file, or the printer; none, after saying so, without one.
    std::unique_ptr<QVXPrintTarget> DefaultTarget(bool pdf);

    QVXReportSources m_sources;
    QVXExCalcSession m_session;
    std::shared_ptr<IQVXExCalc> m_server;
    QVXReportGraph m_spirometryGraph;
    TargetFactory m_targetFactory;
    FolderChooser m_folderChooser;
    CommentsRunner m_commentsRunner;
    VisitStorer m_visitStorer;
    PrinterFinder m_printerFinder;
    QCheckBox* m_generatePdf = nullptr;
    QCheckBox* m_comments = nullptr;
    QLabel* m_pdfPath = nullptr;
    QVXKinoraReportSettingsPnl* m_kinoraPanel = nullptr;
    QVXTrendCtrl* m_trendGraph = nullptr;
    bool m_serverAttached = false;
};

class QVXVisitDlg;
// Installs the chooser and the primary-care report on the visit hub.
void QVXInstallReportScreens(QVXVisitDlg& hub);
