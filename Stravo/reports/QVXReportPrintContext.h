#pragma once

#include "QVXPrintCanvas.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>

class IQVXExCalc;
class QVXPatientFile;
class QVXReportsDlg;
class QVXStravoRegistry;

// A rectangle by its four edges in printer dots, the right and bottom edges
// outside it, as the reports lay their pages out.
struct QVXReportRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The drawing toolbox of the printed reports, on the print canvas: twenty
// report fonts, the paper size of the target, margins, texts, paragraphs,
// label/value pairs, frames, bitmaps, the page footer and the page headers.
// Lengths a report states are in 1/600 inch and turned into printer dots
// with Scale; positions are printer dots.
//
// Font code: the low three bits the size step (80, 90, 100, 120, 140 in
// 1/600 inch), 8 bold, 16 underlined.
class QVXReportPrintContext : public QVXPrintCanvas
{
public:
    static constexpr int REPORT_FONT_COUNT = 20;
    static constexpr int FORMAT_LEFT = 0;
    static constexpr int FORMAT_CENTER = 1;
    static constexpr int FORMAT_RIGHT = 2;
    // Taken as centred, as older callers pass it.
    static constexpr int FORMAT_CENTER_ALT = 6;
    static constexpr int PEN_WIDTH = 5; // dots
    // Report margins when the settings hold none, in 1/100 mm.
    static constexpr int DEFAULT_LEFT_MARGIN = 1300;
    static constexpr int DEFAULT_RIGHT_MARGIN = 1300;
    static constexpr int DEFAULT_TOP_MARGIN = 1400;
    static constexpr int DEFAULT_BOTTOM_MARGIN = 1400;

    QVXReportPrintContext();
    ~QVXReportPrintContext() override;

    // The chooser that prints; its calculation server feeds the headers.
    void SetOwner(QVXReportsDlg* owner);
    QVXReportsDlg* GetOwner() const { return m_owner; }
    // The server the demographic texts come from (the owner's, or a test's).
    void SetCalcServer(IQVXExCalc* server) { m_server = server; }
    // The stored report margins; the defaults without settings.
    void SetSettings(const QVXStravoRegistry* settings) { m_settings = settings; }

    // Opens the job on the target (once; a second call while attached does
    // nothing): the fonts for its resolution and the paper size it has.
    bool Attach(std::unique_ptr<QVXPrintTarget> target, const char* documentName);
    // Ends the job; nothing when none is open, so it may be called again.
    void Release();
    bool IsAttached() const { return IsInitialized(); }

    static int FontIndex(int code);
    QFont ReportFont(int code) const;
    // length x dots per inch / 600, not rounded.
    double Scale(double length) const;
    // Paper of the target in inches; 0 x 0 before Attach.
    double GetPageWidth() const { return m_pageWidthInches; }
    double GetPageHeight() const { return m_pageHeightInches; }

    // Shrinks a printable rectangle by the stored report margins (1/100 mm),
    // less what the target's unprintable border already takes.
    void ApplyMargins(QVXReportRect* rect) const;
    void ApplyMarginsWith(QVXReportRect* rect, int left, int top, int right, int bottom) const;

    // One text at the top of the rectangle, never clipped; its height.
    int DrawText(const QString& text, QVXReportRect* rect, int format, int fontCode, QVXColorRef colour);
    // Word-wrapped text from the top (or up from the bottom) of the
    // rectangle, which gives up the height it took; true while room is left.
    bool DrawParagraph(bool draw, QVXReportRect* rect, bool fromTop, const QString& text, int fontCode);
    // One text at a point with canvas alignment flags; its extent.
    QSize DrawTextAligned(const QString& text, int x, int y, int alignment, int fontCode, QVXColorRef colour);
    // "<label>:" at (x, y) and the value gap widths of "X" after it, in the
    // font selected last.
    void DrawLabelAndValue(int labelId, const QString& value, int x, int gapInX, int y);
    void SelectFont(int fontCode) { m_selectedFont = fontCode; }
    void DrawFrame(int left, int top, int right, int bottom, QVXColorRef colour, int width);
    // A picture stretched into the rectangle; its size, or (left, top) when
    // the file cannot be read.
    using QVXPrintCanvas::DrawBitmap;
    QSize DrawBitmap(int left, int top, int right, int bottom, const QString& path);
    // The page footer; twice the footer text's height, drawn or not.
    int DrawPageNumber(bool draw, QVXReportRect* rect, const QString& leftText, int page, int total);
    // A demographic item of the visit from the server; its label when the
    // file has no current visit.
    std::string GetDemographicText(QVXPatientFile* file, int demographicId) const;

    // Page headers: each draws into the area and leaves its top below it.
    void DrawReportHeader(QVXReportRect* area, QVXPatientFile* file);
    void DrawLogoHeader(QVXReportRect* area, QVXPatientFile* file);
    void DrawNlhepHeader(QVXReportRect* area, QVXPatientFile* file);
    // The logo file of the logo header; the configured one unless set.
    void SetLogoFile(const QString& path) { m_logoFile = path; }
    // The configured logo: a file name in the configuration folder.
    static QString ConfiguredLogoFile();

    // Height of a text in a report font on the job's device.
    int TextHeight(const QString& text, int fontCode) const;
    int TextWidth(const QString& text, int fontCode) const;

protected:
    QString LoadString(int id) const override;

private:
    void CreateReportFonts();
    void DeterminePageSize();
    int Step(int fontCode) const;
    void HorizontalLine(int left, int right, int y);
    QString FullName(QVXPatientFile* file) const;
    QString IdNumber(QVXPatientFile* file) const;
    // A labelled value of a header row, at a column of the header's grid.
    struct HeaderItem
    {
        int labelId;
        QString value;
        int gridColumn;
    };
    // The site's name and division centred above a rule, then rows of
    // labelled values in the header's own font and a rule below them; the
    // area's top moves below that rule.
    void DrawSiteHeader(QVXReportRect* area, QVXPatientFile* file,
                        std::initializer_list<std::initializer_list<HeaderItem>> rows);
    QString Demographic(QVXPatientFile* file, int id) const;
    // The visit's height or weight in the display unit, with the unit.
    QString Measurement(QVXPatientFile* file, int id) const;

    QVXReportsDlg* m_owner = nullptr;
    IQVXExCalc* m_server = nullptr;
    const QVXStravoRegistry* m_settings = nullptr;
    std::array<QFont, REPORT_FONT_COUNT> m_fonts;
    double m_pageWidthInches = 0.0;
    double m_pageHeightInches = 0.0;
    int m_selectedFont = 0;
    QString m_logoFile;
};
