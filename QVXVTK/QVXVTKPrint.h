#pragma once

#include "QVXPrintCanvas.h"

#include <QDateTime>
#include <QPageSize>
#include <QRect>

#include <memory>
#include <string>

// The toolkit's printing class: chooses where a job goes (the print dialog,
// the PDF file the settings name, or the default printer), says what went
// wrong in a message box, and draws through the print canvas.
class QVXVTKPrint : public QVXPrintCanvas
{
public:
    QVXVTKPrint();
    ~QVXVTKPrint() override;

    // Chooses the printer, opens the job and page 1. Margins in 1/600 inch;
    // page receives the printable rectangle in dots.
    bool Init(bool showDialog, const char* documentName, int pitchAndFamily, const char* faceName,
              int leftMargin, int topMargin, int rightMargin, int bottomMargin, QRect& page,
              short orientation);
    // The same on a target the caller made (pictures, tests).
    using QVXPrintCanvas::Init;

    // A PDF file of the paper at the path: null, after saying why, when the
    // name is unusable, the folder is missing or the file exists and the
    // user does not want it replaced.
    static std::unique_ptr<QVXPrintTarget> PdfFileTarget(const std::string& path, const QPageSize& paper);

    // Calibration blocks with texts from the string table.
    using QVXPrintCanvas::DrawCalResultHdr;
    using QVXPrintCanvas::DrawCalResultRow;
    using QVXPrintCanvas::DrawCalResultSubHdr;
    bool DrawCalResultHdr(bool draw, QRect& rect, int titleFontCode, int titleId, int columnFontCode,
                          int headingId, const QDateTime& when);
    bool DrawCalResultSubHdr(bool draw, QRect& rect, int fontCode, int headingId);
    bool DrawCalResultRow(bool draw, QRect& rect, int fontCode, int labelId, int unitsId, double value,
                          double minimum, double maximum, int decimals);

protected:
    // Asks for a PDF file name when the settings preset none; false when none
    // is given. The default asks only where a screen exists.
    virtual bool ChoosePDFFileName(std::string& path);
    QString LoadString(int id) const override;

private:
    std::unique_ptr<QVXPrintTarget> ChooseTarget(bool showDialog);
    std::unique_ptr<QVXPrintTarget> PdfTarget();
};
