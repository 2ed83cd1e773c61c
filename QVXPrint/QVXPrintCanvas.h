#pragma once

#include "QVXColorRef.h"
#include "QVXPrintTarget.h"

#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QVXChart;
class QVXVTKSpreadModel;

// The print canvas: one print job on a target (printer, PDF file or
// pictures), a table of 105 fonts of one face, and drawing operations in
// printer dots. Lengths fixed by a layout are given in 1/600 inch and turned
// into dots with AdjustForPrintQuality, so a page looks the same at any
// resolution. The paper size and resolution come from the target. It asks
// nobody anything: choosing a printer is the caller's business.
//
// Font code: bits 0-2 size class (0..6: 40, 50, 70, 90, 110, 130, 160 in
// 1/600 inch), 8 bold, 16 underline, 32 italic, 64 subscript (0.6 times the
// height). Formatted text carries inline tags: "~0".."~6" size, "~B"/"~b"
// bold, "~I"/"~i" italic, "~U"/"~u" underline, "~S"/"~s" subscript, "~N"
// all attributes off, "~~" a tilde.
class QVXPrintCanvas
{
public:
    // Text alignment flags of DrawTextA at a point (combined by addition).
    enum TextAlign
    {
        TA_LEFT = 0,
        TA_TOP = 0,
        TA_RIGHT = 2,
        TA_CENTER = 6,
        TA_BOTTOM = 8,
        TA_BASELINE = 24,
    };
    // Text-format flags of boxed text.
    enum TextFormat
    {
        DT_LEFT = 0x0,
        DT_CENTER = 0x1,
        DT_RIGHT = 0x2,
        DT_VCENTER = 0x4,
        DT_BOTTOM = 0x8,
        DT_WORDBREAK = 0x10,
        DT_SINGLELINE = 0x20,
        DT_NOPREFIX = 0x800,
    };
    // Boxed text justification codes.
    static constexpr int JUSTIFY_LEFT = 0;
    static constexpr int JUSTIFY_RIGHT = 2;
    static constexpr int JUSTIFY_CENTER = 6;
    static constexpr int JUSTIFY_FULL = -416;
    static constexpr int FONT_COUNT = 105;
    static constexpr int BOLD = 8;
    static constexpr int UNDERLINE = 16;
    static constexpr int ITALIC = 32;
    static constexpr int SUBSCRIPT = 64;
    static constexpr QVXColorRef BLACK = 0;
    static constexpr QVXColorRef RED = 0x0000FF;

    // Grid cells marked out of range print with this before their text, so
    // the mark survives black-and-white paper.
    static constexpr char OUT_OF_RANGE_MARK = '*';
    // Texts of the limit columns of calibration blocks, by string id.
    static constexpr int IDS_MIN = 28102;
    static constexpr int IDS_MAX = 28103;

    QVXPrintCanvas();
    virtual ~QVXPrintCanvas();
    QVXPrintCanvas(const QVXPrintCanvas&) = delete;
    QVXPrintCanvas& operator=(const QVXPrintCanvas&) = delete;

    // Opens the job on the target and page 1. Margins in 1/600 inch; page
    // receives the printable rectangle in dots.
    bool Init(std::unique_ptr<QVXPrintTarget> target, const char* documentName, int pitchAndFamily,
              const char* faceName, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
              QRect& page, short orientation);
    bool NewPage(QRect& page);
    void Cleanup();
    bool IsInitialized() const { return m_initialized; }
    QVXPrintTarget* Target() const { return m_target.get(); }
    // The painter of the open job, for drawing done by others on the same
    // page (a graph's renderer, a report's own layouts).
    QPainter& Painter() { return m_painter; }

    // The default orientation of the application's print jobs (1 portrait,
    // 2 landscape); returns the one before.
    short OrientPrinter(short orientation);
    double AdjustForPrintQuality(double length) const;
    int AdjustForPrintQuality(int length) const;
    // Twips (1/1440 inch) per printer dot across and down, as real numbers:
    // whole numbers would widen a 600-dpi column by a fifth.
    double TwipsPerDotX() const;
    double TwipsPerDotY() const;

    // Text.
    QSize DrawTextA(const QString& text, int x, int y, int alignment, int fontCode, QVXColorRef colour);
    int DrawTextA(const QString& text, QRect rect, int justification, int fontCode, long background,
                  bool singleLine, bool frame, long colour);
    void DrawCenteredText(QRect rect, const QString& text, int fontCode, long background, long colour);
    void DrawParagraph(bool draw, QRect* rect, bool fromTop, const QString& text, int fontCode);
    int DrawFormattedText(const QString& text, QRect rect, int justification, bool frame, long background,
                          long colour);

    // Lines, shapes, bitmaps.
    void DrawLine(int x1, int y1, int x2, int y2, long colour, int width);
    void DrawHorzLine(int x1, int x2, int y, long colour, int width);
    void DrawVertLine(int x, int y1, int y2, long colour, int width);
    void DrawRect(QRect rect, long colour, int width);
    void DrawRoundedRect(QRect rect, long penColour, int penWidth, long fillColour);
    void DrawCircle(QRect& rect);
    void DrawDumbell(QRect rect);
    static bool LoadDIB(const QString& file, QImage& image);
    QSize DrawBitmap(QRect rect, const QString& file, double scaleX, double scaleY);
    QSize DrawTransparentBitmap(const QString& file, int x, int y, QVXColorRef transparent);

    // Grid rows, charts, calibration blocks.
    bool DrawSpread(bool draw, QRect* rect, QVXVTKSpreadModel* grid, int firstRow, int& lastRow, bool fill,
                    bool fit);
    void DrawChart(QVXChart& chart, QRect& rect);
    bool DrawCalResultHdr(bool draw, QRect& rect, int titleFontCode, const char* title, int columnFontCode,
                          const char* firstColumnHeading, const QDateTime& when);
    bool DrawCalResultSubHdr(bool draw, QRect& rect, int fontCode, const char* firstColumnHeading);
    bool DrawCalResultRow(bool draw, QRect& rect, int fontCode, const char* label, const char* units,
                          double value, double minimum, double maximum, int decimals);

    // Date and time in the user's format (the locale interface's texts).
    static QString FormatUserDateTime(const QDateTime& when);
    static int CalcFontIdx(int fontCode);
    QFont FontOf(int fontCode) const;
    // The font code the next formatted text starts with (shared by the process).
    static int FormattedTextFontCode();
    static void SetFormattedTextFontCode(int fontCode);
    // Plain characters of a marked-up text and each one's font code.
    static void RemoveFormattingFromString(const QString& markedUp, QString& plain,
                                           std::vector<int>& fontCodes);

protected:
    // The text of a string id; a program with a string table overrides this.
    virtual QString LoadString(int id) const;
    QSize GetFormattedTextExtent(const QString& plain, const std::vector<int>& codes, int first,
                                 int count) const;
    void FormattedTextOut(int x, int y, const QString& plain, const std::vector<int>& codes, int first,
                          int count, int lineHeight);
    int DrawFullyJustifiedText(QRect rect, const QString& text);
    int DrawFormattedLines(QRect rect, const QString& text, int justification);
    bool DrawSpreadRow(bool draw, QRect* rect, QVXVTKSpreadModel* grid, int row, bool fill, bool fit);
    int SelectFontAndColorForCell(const QVXVTKSpreadModel& grid, int column, int row, QColor& colour) const;

private:
    void CreateFonts(int pitchAndFamily, const char* faceName);
    void BeginIfDeviceChanged();
    int Dots(int length600) const { return AdjustForPrintQuality(length600); }

    bool m_initialized = false;
    std::unique_ptr<QVXPrintTarget> m_target;
    QPaintDevice* m_device = nullptr;
    QPainter m_painter;
    std::array<QFont, FONT_COUNT> m_fonts;
    QRect m_page;
    int m_justificationExtra = 0;
    int m_justificationBreaks = 0;
    short m_savedOrientation = 1;
};
