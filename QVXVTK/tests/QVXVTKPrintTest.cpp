/*
 * Runs print jobs through QVXVTKPrint against throwaway settings, with message boxes captured
 * instead of shown. Each test writes the PDF switch and printer name to the machine settings
 * first, then calls Init and judges the job by its return value, the boxes raised and, for PDF
 * output, the file left on disk.
 */
#include "QVXVTKPrint.h"
#include "QVXVTKTestSupport.h"

#include "QVXCapturedMessages.h"
#include "QVXGlobalHelpers.h"
#include "QVXQtTestRegistry.h"
#include "QVXSettingsKey.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace
{
// Keeps just the permission bits; a failed stat gives -1, so a missing file cannot pass for one
// with mode 0600.
int Mode(const QString& path)
{
    struct stat status = {};
    return ::stat(path.toLocal8Bit().constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}
} // namespace

// Where the toolkit's print jobs go; the drawing itself is the canvas's.
class QVXVTKPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void PdfGoesToThePresetFileAndNeverOverwritesSilently()
    {
        QVXVTKFreshSettings settings;
        QVXCapturedMessages messages;
        QVXSettingsKey general =
            QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(1));
        general.SetValue("strPDFPrinter", QVXSettingsValue::String("Suite PDF"));
        general.SetValue("strPDFOutputPath", QVXSettingsValue::String(settings.Folder()));
        QVERIFY(SetPDFOutputFile("Report_1"));
        QString file = QString::fromStdString(settings.Folder() + "Report_1.pdf");

        // Returns what Init returned; drawing and Cleanup follow only a job that started.
        auto printOnce = [&]
        {
            QVXVTKPrint print;
            QRect page;
            bool started = print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1);
            if (started)
            {
                print.DrawTextA(QStringLiteral("Hello"), page.left(), page.top(), 0, 3, 0);
                print.Cleanup();
            }
            return started;
        };
        // A report names its patient: its file is its owner's alone,
        // whatever the mask, and a replaced file becomes so too.
        struct NoMask
        {
            // With no mask to strip bits, a mode of 0600 must come from the print code. The
            // destructor restores the mask even when a failed QVERIFY returns early.
            mode_t kept = ::umask(0);
            ~NoMask() { ::umask(kept); }
        } noMask;
        QVERIFY(printOnce());
        QVERIFY(QFile::exists(file));
        qint64 size = QFile(file).size();
        QVERIFY(size > 0);
        QCOMPARE(Mode(file), 0600);
        // Widened so the next two runs can be told apart: a refused overwrite leaves 0644, a
        // replaced file reads 0600.
        QVERIFY(::chmod(file.toLocal8Bit().constData(), 0644) == 0);
        QVERIFY(!printOnce()); // default answer: keep the file
        QCOMPARE(messages.Boxes().back().buttons, QVX_MB_YESNO);
        QCOMPARE(Mode(file), 0644);
        // Must be queued before printing, because the question is raised during the run.
        messages.AnswerNext(QVX_IDYES);
        QVERIFY(printOnce());
        QCOMPARE(Mode(file), 0600);

        // A folder that went away is reported, and nothing is printed.
        QVXSettingsKey::Create(QVXUserSettings(), "Software\\Corvane PDF")
            .SetValue("OutputFile", QVXSettingsValue::String(settings.Folder() + "gone/Report_2.pdf"));
        // The output file now lies in "gone", a subfolder this test never creates.
        QVERIFY(!printOnce());
        QVERIFY(messages.BoxTexts().back().find("does not exist") != std::string::npos);
    }

    void WithoutPdfTheDefaultPrinterIsUsed()
    {
        QVXVTKFreshSettings settings;
        QVXCapturedMessages messages;
        QVXSettingsKey general =
            QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(0));
        general.SetValue("strPDFPrinter", QVXSettingsValue::String(""));
        QVXVTKPrint print;
        QRect page;
        // Either result is accepted here; what matters is that no box appears.
        if (print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1))
            print.Cleanup(); // a printer exists on this machine
        QVERIFY(messages.Boxes().empty());

        general.SetValue("bPrintToPDF", QVXSettingsValue::DWord(1));
        // The same object is reused, so Init has to notice a switch changed after construction.
        QVERIFY(!print.Init(false, "Report", 16, "Arial", 150, 150, 150, 150, page, 1));
        QCOMPARE(messages.BoxTexts().back(), std::string("Impresora PDF no detectada: "));
    }
};

QVX_REGISTER_QTEST(QVXVTKPrintTest);
#include "QVXVTKPrintTest.moc"
