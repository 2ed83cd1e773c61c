/*
 * Finds where a print job goes, opens that target and hands it to the print canvas, which does the
 * drawing. Init asks ChooseTarget for the printer picked in the dialog, a PDF file or the default
 * printer, and passes the result to the base class's Init. The PDF route runs through PdfTarget,
 * which settles the path, and PdfFileTarget, which checks it and builds the writer. A null target
 * on this way makes Init return false. The drawing overloads turn string ids into texts and call
 * the canvas versions.
 */
#include "QVXVTKPrint.h"

#include "QVXVTKStrings.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatientFiles.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXUIHooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace
{
const char* const GENERAL_KEY = "SOFTWARE\\Velorant\\Stravo\\General";
const char* const PRINT_TO_PDF_VALUE = "bPrintToPDF";
const char* const PDF_PRINTER_VALUE = "strPDFPrinter";
// A longer name in the settings counts as no name at all, so the job then goes to the default
// printer.
const size_t PDF_PRINTER_NAME_LIMIT = 255;
const int PDF_DPI = 600;

// A PDF takes the paper of the default printer, else the one usual where
// the workstation is set up.
QPageSize PdfPaper()
{
    // The information is null when the system has no default printer, and the locale then decides:
    // Letter under US measures, A4 under the others.
    QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull() && defaultPrinter.defaultPageSize().isValid())
        return defaultPrinter.defaultPageSize();
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}
} // namespace

QVXVTKPrint::QVXVTKPrint() = default;

QVXVTKPrint::~QVXVTKPrint() = default;

// Override of the canvas's text lookup: it leads to the toolkit's table, so a text registered by
// the program is used here too.
QString QVXVTKPrint::LoadString(int id) const
{
    return QString::fromStdString(QVXVTKLoadString(id));
}

bool QVXVTKPrint::ChoosePDFFileName(std::string& path)
{
    // Only a program with a screen can ask; a headless job has no one to ask.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        QGuiApplication::platformName() == QLatin1String("offscreen") || !QVXIsUIThread())
        return false;
    // A cancelled dialog gives an empty string, so path ends up empty and the method returns
    // false.
    QString chosen =
        QFileDialog::getSaveFileName(nullptr, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    path = chosen.toStdString();
    return !path.empty();
}

std::unique_ptr<QVXPrintTarget> QVXVTKPrint::PdfTarget()
{
    // The user is asked only when GetPDFOutputFile gives an empty path; the answer lands in the
    // same variable and goes through the same checks.
    std::string path = GetPDFOutputFile();
    if (path.empty() && !ChoosePDFFileName(path))
    {
        QVXMessageBox("No PDF file name is set: check the PDF folder setting.", QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        return nullptr;
    }
    return PdfFileTarget(path, PdfPaper());
}

std::unique_ptr<QVXPrintTarget> QVXVTKPrint::PdfFileTarget(const std::string& path, const QPageSize& paper)
{
    QFileInfo file(QString::fromStdString(path));
    std::string name = file.fileName().toStdString();
    // A path ending in a slash, such as "reports/", has an empty file name and is refused.
    // SanitizeFileNamePart serves as a test only: a name it would change is refused, not altered,
    // so the file never gets another name than the one given.
    if (name.empty() || SanitizeFileNamePart(name) != name)
    {
        QVXMessageBox(QVXFormat("Invalid PDF file name: %s", path.c_str()), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        return nullptr;
    }
    // A missing folder is reported and not created, so a mistyped setting does not start a new
    // folder tree.
    if (!file.absoluteDir().exists())
    {
        QVXMessageBox(
            QVXFormat("The PDF folder does not exist: %s", file.absolutePath().toStdString().c_str()),
            QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return nullptr;
    }
    // Any answer but Yes gives up here, before the step below empties the old file.
    if (file.exists() && QVXMessageBox(QVXFormat("The file %s exists already. Replace it?", path.c_str()),
                                       QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) != QVX_IDYES)
        return nullptr;
    // A printed report names its patient: the file is its owner's alone
    // before the writer puts anything in it.
    std::string reason;
    if (!QVXEmptyPatientFile(path, reason))
    {
        QVXMessageBox(QVXFormat("The PDF file %s cannot be written: %s", path.c_str(), reason.c_str()),
                      QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return nullptr;
    }
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    // At 600 dots per inch one dot equals the 1/600 inch unit of Init's margins, so a margin of
    // 150 is 150 dots, a quarter inch.
    writer->setResolution(PDF_DPI);
    writer->setPageSize(paper);
    // The writer adds no margins of its own; otherwise they would come on top of those given to
    // Init.
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    return std::make_unique<QVXPrintPagedTarget>(std::move(writer));
}

std::unique_ptr<QVXPrintTarget> QVXVTKPrint::ChooseTarget(bool showDialog)
{
    if (showDialog)
    {
        // The dialog writes the user's choices into this printer through a plain pointer. Moving
        // the unique_ptr afterwards changes the owner but not the address, so the pointer stays
        // valid until the dialog is gone.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get());
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        return std::make_unique<QVXPrintPagedTarget>(std::move(printer));
    }

    QVXSettingsKey general = QVXSettingsKey::Create(QVXMachineSettings(), GENERAL_KEY);
    QVXSettingsValue printToPdf, pdfPrinter;
    // A value that is missing or not a DWORD counts as 0, which means no PDF.
    uint32_t toPdf = general.QueryValue(PRINT_TO_PDF_VALUE, printToPdf) && printToPdf.type == QVX_REG_DWORD
                         ? printToPdf.dword
                         : 0;
    // An empty text still counts as named here; it gets its own message below instead of falling
    // back to the default printer.
    bool printerNamed = general.QueryValue(PDF_PRINTER_VALUE, pdfPrinter) && pdfPrinter.type == QVX_REG_SZ &&
                        pdfPrinter.text.size() <= PDF_PRINTER_NAME_LIMIT;
    general.Close();
    // A PDF needs both a non-zero switch and a name value. With the switch at 1 but no name value,
    // the job still goes to the default printer.
    if (!printerNamed || toPdf == 0)
    {
        QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
        if (defaultPrinter.isNull())
            return nullptr;
        return std::make_unique<QVXPrintPagedTarget>(
            std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution));
    }
    // The PDF is written here directly; a printer name is still required, so
    // a half-configured workstation says what is missing.
    if (pdfPrinter.text.empty())
    {
        QVXMessageBox(QVXFormat(QVXVTKLoadString(IDS_VTK_NO_PDF_PRINTER).c_str(), pdfPrinter.text.c_str()));
        return nullptr;
    }
    return PdfTarget();
}

bool QVXVTKPrint::Init(bool showDialog, const char* documentName, int pitchAndFamily, const char* faceName,
                       int leftMargin, int topMargin, int rightMargin, int bottomMargin, QRect& page,
                       short orientation)
{
    // Without a target no job is opened, and page keeps what the caller had in it.
    std::unique_ptr<QVXPrintTarget> target = ChooseTarget(showDialog);
    if (!target)
        return false;
    return Init(std::move(target), documentName, pitchAndFamily, faceName, leftMargin, topMargin, rightMargin,
                bottomMargin, page, orientation);
}

bool QVXVTKPrint::DrawCalResultHdr(bool draw, QRect& rect, int titleFontCode, int titleId, int columnFontCode,
                                   int headingId, const QDateTime& when)
{
    // The texts stay in local strings because the canvas gets bare pointers into them, which must
    // hold until the call returns. A negative heading id is passed on as null, not as an empty
    // text, so the canvas can tell the two apart.
    std::string title = QVXVTKLoadString(titleId);
    std::string heading = headingId < 0 ? std::string() : QVXVTKLoadString(headingId);
    return DrawCalResultHdr(draw, rect, titleFontCode, title.c_str(), columnFontCode,
                            headingId < 0 ? nullptr : heading.c_str(), when);
}

bool QVXVTKPrint::DrawCalResultSubHdr(bool draw, QRect& rect, int fontCode, int headingId)
{
    std::string heading = headingId < 0 ? std::string() : QVXVTKLoadString(headingId);
    return DrawCalResultSubHdr(draw, rect, fontCode, headingId < 0 ? nullptr : heading.c_str());
}

bool QVXVTKPrint::DrawCalResultRow(bool draw, QRect& rect, int fontCode, int labelId, int unitsId,
                                   double value, double minimum, double maximum, int decimals)
{
    // The label id is always looked up, while a negative units id means no units and becomes null.
    std::string label = QVXVTKLoadString(labelId);
    std::string units = unitsId < 0 ? std::string() : QVXVTKLoadString(unitsId);
    return DrawCalResultRow(draw, rect, fontCode, label.c_str(), unitsId < 0 ? nullptr : units.c_str(), value,
                            minimum, maximum, decimals);
}
