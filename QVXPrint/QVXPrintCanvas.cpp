/*
 * Draws text, shapes, bitmaps, spreadsheet rows, charts and calibration blocks onto a print target
 * through one QPainter. Init takes over the target, starts the painter, works out the page inside
 * the margins and builds the font table; NewPage moves on, and Cleanup ends the painter before it
 * finishes the target. Design lengths in 1/600 inch and grid sizes in twips are turned into device
 * dots. Spreadsheet rows and calibration blocks move the caller's rectangle down and return false
 * when the rest is too low, so a caller can measure first and change pages.
 */
#include "QVXPrintCanvas.h"

#include "QVXVTKSpreadModel.h"

#include "QVXChart.h"
#include "QVXChartFont.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXLocale.h"

#include <QFontMetrics>
#include <QPdfWriter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const int DESIGN_DPI = 600;
const int TWIPS_PER_INCH = 1440;
// Font heights in 1/600 inch, indexed by size class 0 to 6. Class 2 is 70/600 inch, which
// CreateFonts turns into 35 pixels at 300 dpi.
const int SIZE_CLASS_HEIGHTS[7] = {40, 50, 70, 90, 110, 130, 160};
const double SUBSCRIPT_FACTOR = 0.6;
// A line with lowered characters needs more height than their font has: a subscript font 50 dots
// high asks for a line of 80.
const double SUBSCRIPT_LINE_FACTOR = 1.6;
const int BOX_INSET = 30;        // 1/600 inch
const int FRAME_WIDTH = 2;       // dots
const int PEN_WIDTH = 5;         // dots
const int ROUND_CORNER = 100;    // 1/600 inch
const int DUMBELL_INSET = 30;    // 1/600 inch
const int DUMBELL_BAR_HALF = 15; // 1/600 inch
const int HEADER_SPACING = 20;   // 1/600 inch
const int RULE_WIDTH = 5;        // 1/600 inch
const int ROW_SPACING = 15;      // 1/600 inch
// Columns below 40 twips, which is 1/36 inch, are left out of a printed row as if they were
// hidden.
const int NARROWEST_COLUMN_TWIPS = 40;
const int ROW_LINE_EXTRA = 10; // 1/600 inch between grid text lines
const int MINIMUM_ROW_HEIGHT = 1;

// The application's default orientation of print jobs (1 portrait, 2 landscape).
short applicationOrientation = 1;
// The font code formatted text continues with; shared by the process.
int formattedTextFontCode = 3;

// Rectangles here hold edge coordinates, so the width is the plain difference. From 10 to 110 it
// is 100, where QRect::width() would give 101; mixing the two shifts lines by a dot.
int Width(const QRect& rect)
{
    return rect.right() - rect.left();
}

int Height(const QRect& rect)
{
    return rect.bottom() - rect.top();
}

// setCoords stores the four edges as given, while the QRect constructor with a width and height
// would put the right and bottom edges one dot short.
QRect FromEdges(int left, int top, int right, int bottom)
{
    QRect rect;
    rect.setCoords(left, top, right, bottom);
    return rect;
}

// Nothing is clamped: an inset of more than half the width leaves the right edge before the left
// one.
QRect Shrunk(const QRect& rect, int inset)
{
    return FromEdges(rect.left() + inset, rect.top() + inset, rect.right() - inset, rect.bottom() - inset);
}

// Qt's rectangle for drawing text in edge coordinates.
QRectF TextBox(const QRect& rect)
{
    return QRectF(rect.left(), rect.top(), Width(rect), Height(rect));
}

// Turns DT_ style bits into Qt's alignment flags. Centre wins over right, and vertical alignment
// counts for single lines alone, so wrapped text starts at the top. Unless DT_NOPREFIX is given,
// an ampersand is not printed but underlines the character after it.
int QtFlags(int format)
{
    int flags = 0;
    if (format & QVXPrintCanvas::DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & QVXPrintCanvas::DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & QVXPrintCanvas::DT_SINGLELINE)
    {
        flags |= Qt::TextSingleLine;
        if (format & QVXPrintCanvas::DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & QVXPrintCanvas::DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    }
    else
        flags |= Qt::AlignTop;
    if (format & QVXPrintCanvas::DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (!(format & QVXPrintCanvas::DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// The canvas's own texts of its string ids.
const char* DefaultText(int id)
{
    switch (id)
    {
    case QVXPrintCanvas::IDS_MIN:
        return "Mín";
    case QVXPrintCanvas::IDS_MAX:
        return "Máx";
    default:
        return "";
    }
}

QString FromUtf8(const char* text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}
} // namespace

QVXPrintCanvas::QVXPrintCanvas() = default;

QVXPrintCanvas::~QVXPrintCanvas()
{
    // The body runs before the members are destroyed, so the painter is ended while the target's
    // device still exists, even if Cleanup was not called.
    if (m_painter.isActive())
        m_painter.end();
}

int QVXPrintCanvas::FormattedTextFontCode()
{
    return formattedTextFontCode;
}

void QVXPrintCanvas::SetFormattedTextFontCode(int fontCode)
{
    formattedTextFontCode = fontCode;
}

QString QVXPrintCanvas::FormatUserDateTime(const QDateTime& when)
{
    std::tm value{};
    value.tm_year = when.date().year() - 1900;
    value.tm_mon = when.date().month() - 1;
    value.tm_mday = when.date().day();
    value.tm_hour = when.time().hour();
    value.tm_min = when.time().minute();
    value.tm_sec = when.time().second();
    // Qt numbers Monday to Sunday 1 to 7, while std::tm wants Sunday as 0; the remainder maps 7 to
    // 0 and leaves the other days alone.
    value.tm_wday = when.date().dayOfWeek() % 7;
    value.tm_yday = when.date().dayOfYear() - 1;
    // A negative value says that it is unknown whether daylight saving time applies.
    value.tm_isdst = -1;
    const QVXLocale& locale = QVXGetLocale();
    return QString::fromStdString(locale.FormatDate(value) + " " + locale.FormatTime(value));
}

QString QVXPrintCanvas::LoadString(int id) const
{
    return QString::fromUtf8(DefaultText(id));
}

// The low three bits of a font code are the size class and the higher bits the attributes, with
// seven sizes stored for each set of attributes. Code 10 is size 2 with attribute value 1, so its
// index is 2 + 7 = 9. An index outside the table falls back to font 0.
int QVXPrintCanvas::CalcFontIdx(int fontCode)
{
    int index = (fontCode & 7) + (fontCode >> 3) * 7;
    return index >= 0 && index < FONT_COUNT ? index : 0;
}

QFont QVXPrintCanvas::FontOf(int fontCode) const
{
    return m_fonts[size_t(CalcFontIdx(fontCode))];
}

// Scales a length in 1/600 inch to dots, so 30 becomes 15 at 300 dpi. The horizontal resolution
// serves both directions, and without a target the length comes back unchanged.
double QVXPrintCanvas::AdjustForPrintQuality(double length) const
{
    int dpi = m_target ? m_target->DotsPerInchX() : DESIGN_DPI;
    return length * dpi / DESIGN_DPI;
}

double QVXPrintCanvas::TwipsPerDotX() const
{
    // At 600 dpi a dot is 1440 / 600 = 2.4 twips. The lower bound of 1 dpi prevents a division by
    // zero when a device reports no resolution.
    int dpi = m_target ? m_target->DotsPerInchX() : DESIGN_DPI;
    return double(TWIPS_PER_INCH) / std::max(1, dpi);
}

double QVXPrintCanvas::TwipsPerDotY() const
{
    int dpi = m_target ? m_target->DotsPerInchY() : DESIGN_DPI;
    return double(TWIPS_PER_INCH) / std::max(1, dpi);
}

int QVXPrintCanvas::AdjustForPrintQuality(int length) const
{
    // Adding a half before cutting off rounds positive lengths to the nearest dot: 15 at 300 dpi
    // is 7.5 and becomes 8.
    return int(std::trunc(AdjustForPrintQuality(double(length)) + 0.5));
}

// Exchanges the process-wide orientation and returns the old one. Init keeps that value, so that
// Cleanup or a failed start can put it back.
short QVXPrintCanvas::OrientPrinter(short orientation)
{
    short previous = applicationOrientation;
    applicationOrientation = orientation;
    return previous;
}

bool QVXPrintCanvas::Init(std::unique_ptr<QVXPrintTarget> target, const char* documentName,
                          int pitchAndFamily, const char* faceName, int leftMargin, int topMargin,
                          int rightMargin, int bottomMargin, QRect& page, short orientation)
{
    // Nothing has been changed yet at this point, so this refusal needs no undoing.
    if (!target || target->Device() == nullptr)
        return false;
    m_target = std::move(target);
    m_savedOrientation = OrientPrinter(orientation);
    // The orientation has to be set before the printable size is read below, because it decides
    // which side of the paper is the width.
    m_target->SetOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (auto* writer = dynamic_cast<QPdfWriter*>(m_target->Device()))
        writer->setTitle(FromUtf8(documentName));
    m_device = m_target->Device();

    // Margins arrive in 1/600 inch, so a margin of 600 is one inch, or 300 dots at 300 dpi.
    auto dots = [this](int length) { return int(std::trunc(AdjustForPrintQuality(double(length)) + 0.5)); };
    QSize paper = m_target->PrintableDots();
    m_page = FromEdges(dots(leftMargin), dots(topMargin), paper.width() - dots(rightMargin),
                       paper.height() - dots(bottomMargin));
    // If painting cannot start, the target is released and the orientation restored, so the canvas
    // is left without a job and page keeps the caller's value.
    if (!m_painter.begin(m_device))
    {
        m_target.reset();
        m_device = nullptr;
        OrientPrinter(m_savedOrientation);
        return false;
    }
    page = m_page;
    // The fonts are sized in device pixels, so they can be built only after the target is in
    // place.
    CreateFonts(pitchAndFamily, faceName);
    m_initialized = true;
    return true;
}

void QVXPrintCanvas::CreateFonts(int pitchAndFamily, const char* faceName)
{
    QString face = QVXChartFont::MapFaceName(faceName == nullptr ? std::string() : std::string(faceName));
    // The family is the upper half of the low byte, as in a Windows LOGFONT. The value 0x12 gives
    // 1 and asks for a serif face, 3 asks for fixed pitch, and other values for sans serif. This
    // is a hint for Qt when the named face is not available.
    int family = (pitchAndFamily & 0xFF) >> 4;
    QFont::StyleHint hint = family == 1 ? QFont::Serif : (family == 3 ? QFont::Monospace : QFont::SansSerif);
    for (int index = 0; index < FONT_COUNT; ++index)
    {
        // This undoes the arithmetic of CalcFontIdx and must stay in step with it: index 9 is size
        // class 2 with attribute bits 8, which is font code 10.
        int sizeClass = index % 7;
        int attributes = (index / 7) << 3;
        int height = SIZE_CLASS_HEIGHTS[sizeClass];
        // A subscript font has 0.6 of the height of its size class, so class 2 shrinks from 70 to
        // 42.
        if (attributes & SUBSCRIPT)
            height = int(std::lround(height * SUBSCRIPT_FACTOR));
        QFont font(face);
        font.setStyleHint(hint);
        // Qt refuses pixel sizes below 1, which a low resolution could otherwise produce.
        font.setPixelSize(std::max(1, AdjustForPrintQuality(height)));
        font.setWeight((attributes & BOLD) ? QFont::Bold : QFont::Normal);
        font.setItalic(attributes & ITALIC);
        font.setUnderline(attributes & UNDERLINE);
        m_fonts[size_t(index)] = font;
    }
}

// A target may hand out another paint device for a new page, and a painter stays bound to the
// device it began on. The painter is ended on the old device here, so that device must still exist
// at this point.
void QVXPrintCanvas::BeginIfDeviceChanged()
{
    QPaintDevice* device = m_target->Device();
    if (device == m_device)
        return;
    m_painter.end();
    m_device = device;
    m_painter.begin(m_device);
}

// The caller gets the full page rectangle back, because drawing on the previous page has usually
// moved its top down. On failure page is left as it was.
bool QVXPrintCanvas::NewPage(QRect& page)
{
    if (!m_initialized || !m_target->NewPage())
        return false;
    BeginIfDeviceChanged();
    page = m_page;
    return true;
}

void QVXPrintCanvas::Cleanup()
{
    if (!m_initialized)
        return;
    // Clearing the flag first makes a second call do nothing, so the orientation is not restored
    // twice.
    m_initialized = false;
    // The painter must end before the target finishes, since the device cannot be completed while
    // it is being painted on.
    m_painter.end();
    m_target->Finish();
    OrientPrinter(m_savedOrientation);
}

// ---- Text ----

QSize QVXPrintCanvas::DrawTextA(const QString& text, int x, int y, int alignment, int fontCode,
                                QVXColorRef colour)
{
    QFont font = FontOf(fontCode);
    QFontMetrics metrics(font, m_device);
    int width = metrics.horizontalAdvance(text);
    // TA_CENTER serves as the mask for the horizontal bits, so the test for TA_RIGHT can match
    // only because its bits lie within those of TA_CENTER. With x = 500 and a text 100 dots wide,
    // the left edge is 450 when centred and 400 when right-aligned.
    int horizontal = alignment & TA_CENTER;
    int left = horizontal == TA_CENTER ? x - width / 2 : (horizontal == TA_RIGHT ? x - width : x);
    int vertical = alignment & TA_BASELINE;
    // Qt places text by its baseline, so a y that means the top moves down by the ascent, and one
    // that means the bottom moves up by the descent.
    int baseline =
        vertical == TA_BASELINE ? y : (vertical == TA_BOTTOM ? y - metrics.descent() : y + metrics.ascent());
    m_painter.save();
    m_painter.setFont(font);
    m_painter.setPen(QVXToQColor(colour));
    m_painter.drawText(QPoint(left, baseline), text);
    m_painter.restore();
    // The size is the text's advance and the full line height, whatever the alignment, so callers
    // can place the next piece from it.
    return QSize(width, metrics.height());
}

// Fills, frames and then writes the text, so that the text lies on top; a negative background
// leaves the paper as it is. The result is the height of the text drawn, without the inset around
// it.
int QVXPrintCanvas::DrawTextA(const QString& text, QRect rect, int justification, int fontCode,
                              long background, bool singleLine, bool frame, long colour)
{
    m_painter.save();
    m_painter.setFont(FontOf(fontCode));
    if (background >= 0)
        m_painter.fillRect(TextBox(rect), QVXToQColor(QVXColorRef(background)));
    if (frame)
        DrawRect(rect, BLACK, FRAME_WIDTH);
    m_painter.setPen(QVXToQColor(QVXColorRef(colour)));
    QRect inner = Shrunk(rect, Dots(BOX_INSET));
    int format = 0;
    switch (justification)
    {
    case JUSTIFY_CENTER:
        format = DT_CENTER;
        break;
    case JUSTIFY_LEFT:
        format = DT_LEFT;
        break;
    case JUSTIFY_RIGHT:
        format = DT_RIGHT;
        break;
    case JUSTIFY_FULL:
    {
        // Full justification measures with the painter's current font, so the setFont call above
        // must come first. This branch leaves early and needs its own restore to balance the save.
        int height = DrawFullyJustifiedText(inner, text);
        m_painter.restore();
        return height;
    }
    default:
        // Other values are taken as DT_ bits directly, which lets a caller pass DT_NOPREFIX.
        format = justification;
    }
    // Single lines are centred vertically in the box, while other text wraps and starts at its
    // top.
    format |= singleLine ? (DT_VCENTER | DT_SINGLELINE) : DT_WORDBREAK;
    QRectF drawn;
    m_painter.drawText(TextBox(inner), QtFlags(format), text, &drawn);
    m_painter.restore();
    return int(std::ceil(drawn.height()));
}

void QVXPrintCanvas::DrawCenteredText(QRect rect, const QString& text, int fontCode, long background,
                                      long colour)
{
    m_painter.save();
    if (background >= 0)
        m_painter.fillRect(TextBox(rect), QVXToQColor(QVXColorRef(background)));
    m_painter.setFont(FontOf(fontCode));
    m_painter.setPen(QVXToQColor(QVXColorRef(colour)));
    // DT_NOPREFIX keeps ampersands as printed characters. Without DT_SINGLELINE the text is
    // centred across the box but begins at its top edge.
    m_painter.drawText(TextBox(rect), QtFlags(DT_CENTER | DT_WORDBREAK | DT_NOPREFIX), text);
    m_painter.restore();
}

// Cuts a strip as high as the wrapped text off the top or bottom of the rectangle and draws into
// it if asked. With edges 100 and 900 and a text 60 high, the strip is 100 to 160 from the top or
// 840 to 900 from the bottom. The rectangle shrinks even when nothing is drawn, and no check is
// made that the text fits.
void QVXPrintCanvas::DrawParagraph(bool draw, QRect* rect, bool fromTop, const QString& text, int fontCode)
{
    if (rect == nullptr)
        return;
    QFont font = FontOf(fontCode);
    QFontMetrics metrics(font, m_device);
    int flags = QtFlags(DT_WORDBREAK | DT_NOPREFIX);
    // The measuring box is practically endless downwards, so the height is not cut. Measuring uses
    // the same flags as drawing, or the lines would break at different places.
    int height =
        metrics.boundingRect(QRect(0, 0, std::max(1, Width(*rect)), INT_MAX / 2), flags, text).height();
    // The strip is worked out before the rectangle is changed below, since both use the same
    // edges.
    QRect part = fromTop ? FromEdges(rect->left(), rect->top(), rect->right(), rect->top() + height)
                         : FromEdges(rect->left(), rect->bottom() - height, rect->right(), rect->bottom());
    if (fromTop)
        rect->setTop(rect->top() + height);
    else
        rect->setBottom(rect->bottom() - height);
    if (!draw)
        return;
    m_painter.save();
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    m_painter.drawText(TextBox(part), flags, text);
    m_painter.restore();
}

// Fills lines greedily: characters are added until the line reaches the width, then it is cut at
// the last blank. The result is the total height, and lines are written past the bottom of the
// rectangle if the text is longer than it.
int QVXPrintCanvas::DrawFullyJustifiedText(QRect rect, const QString& text)
{
    QFontMetrics metrics(m_painter.font(), m_device);
    int width = Width(rect);
    int y = rect.top();
    int total = 0;
    int start = 0, lastBlank = -1, blanks = 0;
    auto writeLine = [&](const QString& line, int extra, int breaks)
    {
        int x = rect.left();
        int baseline = y + metrics.ascent();
        // Spread the extra dots over the blanks, as whole dots.
        QStringList words = line.split(QLatin1Char(' '));
        for (int word = 0; word < words.size(); ++word)
        {
            m_painter.drawText(QPoint(x, baseline), words[word]);
            x += metrics.horizontalAdvance(words[word]);
            if (word + 1 < words.size())
            {
                x += metrics.horizontalAdvance(QLatin1Char(' '));
                if (breaks > 0)
                {
                    // Dividing what is left by the breaks that are left uses up the rest exactly:
                    // 10 dots over 3 blanks are given out as 3, 3 and 4.
                    int share = extra / breaks;
                    x += share;
                    extra -= share;
                    --breaks;
                }
            }
        }
        y += metrics.height();
        total += metrics.height();
    };
    for (int index = 0; index < text.size(); ++index)
    {
        int measured = metrics.horizontalAdvance(text.mid(start, index - start + 1));
        if (measured < width)
        {
            if (text[index] == QLatin1Char(' '))
            {
                lastBlank = index;
                ++blanks;
            }
            continue;
        }
        if (text[index] == QLatin1Char(' '))
            lastBlank = index;
        // A blank at the very start of the line is not used as a cut, since the line would be
        // empty. If even the first character is too wide, start + 1 still takes it, so the loop
        // always moves on.
        int end = lastBlank > start ? lastBlank : std::max(index, start + 1); // a word too wide is cut
        QString line = text.mid(start, end - start);
        // When the line overflows inside a word, blanks also counts the blank it is cut at, which
        // is no longer part of the line; hence one less.
        writeLine(line, width - metrics.horizontalAdvance(line), blanks - 1);
        blanks = 0;
        start = lastBlank > start ? lastBlank + 1 : end;
        lastBlank = -1;
        // The loop's own increment brings index back to start, so the characters carried over are
        // measured again as part of the new line.
        index = start - 1;
    }
    // The remainder fits within the width and is written without stretching, as the last line of a
    // paragraph.
    if (start < text.size())
        writeLine(text.mid(start), 0, 0);
    return total;
}

// Splits marked-up text into its characters and one font code for each, at equal indexes. A tilde
// and the character after it change the current code. Starting from code 3, "H~S2~sO" gives "H2O"
// with the codes 3, 3 with SUBSCRIPT, and 3.
void QVXPrintCanvas::RemoveFormattingFromString(const QString& markedUp, QString& plain,
                                                std::vector<int>& fontCodes)
{
    plain.clear();
    fontCodes.clear();
    // The reference means that the last state outlives the call, and the next formatted text
    // starts with it.
    int& code = formattedTextFontCode;
    for (int index = 0; index < markedUp.size(); ++index)
    {
        QChar character = markedUp[index];
        if (character != QLatin1Char('~'))
        {
            plain.append(character);
            fontCodes.push_back(code);
            continue;
        }
        if (++index >= markedUp.size())
            break; // a tilde as the last character is dropped
        QChar tag = markedUp[index];
        char16_t value = tag.unicode();
        // A digit replaces the low three size bits and keeps the attributes, while N further down
        // does the opposite and keeps the size alone. Digits above 6 are no size class and are
        // printed as text.
        if (value >= u'0' && value <= u'6')
            code = (code & ~7) | (value - u'0');
        else if (value == u'B')
            code |= BOLD;
        else if (value == u'b')
            code &= ~BOLD;
        else if (value == u'I')
            code |= ITALIC;
        else if (value == u'i')
            code &= ~ITALIC;
        else if (value == u'U')
            code |= UNDERLINE;
        else if (value == u'u')
            code &= ~UNDERLINE;
        else if (value == u'S')
            code |= SUBSCRIPT;
        else if (value == u's')
            code &= ~SUBSCRIPT;
        else if (value == u'N')
            code &= 7;
        else
        {
            // A character without a meaning after the tilde stands for itself, which is how a
            // doubled tilde prints one.
            plain.append(tag);
            fontCodes.push_back(code);
        }
    }
}

// Adds up the width character by character, because neighbours may have different fonts, and takes
// the greatest height. FormattedTextOut advances by the same widths, so measured and drawn text
// agree. An empty range gives 0 by 0.
QSize QVXPrintCanvas::GetFormattedTextExtent(const QString& plain, const std::vector<int>& codes, int first,
                                             int count) const
{
    int width = 0, height = 0;
    for (int index = first; index < first + count && index < plain.size(); ++index)
    {
        QFontMetrics metrics(FontOf(codes[size_t(index)]), m_device);
        width += metrics.horizontalAdvance(plain[index]);
        int characterHeight = metrics.height();
        if (codes[size_t(index)] & SUBSCRIPT)
            characterHeight = int(characterHeight * SUBSCRIPT_LINE_FACTOR);
        height = std::max(height, characterHeight);
    }
    return QSize(width, height);
}

void QVXPrintCanvas::FormattedTextOut(int x, int y, const QString& plain, const std::vector<int>& codes,
                                      int first, int count, int lineHeight)
{
    for (int index = first; index < first + count && index < plain.size(); ++index)
    {
        int code = codes[size_t(index)];
        QFont font = FontOf(code);
        QFontMetrics metrics(font, m_device);
        int top = (code & SUBSCRIPT) ? y + lineHeight / 2 : y + lineHeight - metrics.height();
        m_painter.setFont(font);
        m_painter.drawText(QPoint(x, top + metrics.ascent()), QString(plain[index]));
        // Blanks take their share of the stretch that DrawFormattedLines left in the two members,
        // with the same division as in plain justified text. With no breaks left nothing is added.
        if (plain[index] == QLatin1Char(' ') && m_justificationBreaks > 0)
        {
            int share = m_justificationExtra / m_justificationBreaks;
            x += share;
            --m_justificationBreaks;
            m_justificationExtra -= share;
        }
        x += metrics.horizontalAdvance(plain[index]);
    }
}

// Breaks marked-up text into lines and writes them: 0 stretches them to the full width, 1 keeps
// them left, 2 right and 3 centred. The markup is removed first, so that its tildes do not count
// in the widths. Returns the total height of the lines.
int QVXPrintCanvas::DrawFormattedLines(QRect rect, const QString& text, int justification)
{
    QString plain;
    std::vector<int> codes;
    RemoveFormattingFromString(text, plain, codes);
    int width = Width(rect);
    int y = rect.top();
    int total = 0;
    bool stretch = justification == 0;
    m_justificationExtra = 0;
    m_justificationBreaks = 0;

    auto writeLine = [&](int first, int count, int blanks, bool last)
    {
        // Trailing white space does not count for the line's width.
        while (count > 0 && plain[first + count - 1].isSpace())
            --count;
        QSize extent = GetFormattedTextExtent(plain, codes, first, count);
        int x = rect.left();
        if (justification == 2)
            x = rect.right() - extent.width();
        else if (justification == 3)
            x = rect.left() + (width - extent.width()) / 2;
        if (stretch && !last)
        {
            // The two members pass the stretch to FormattedTextOut and are cleared right after it,
            // so that the next line does not inherit a remainder.
            m_justificationExtra = width - extent.width();
            m_justificationBreaks = std::max(0, blanks - 1);
        }
        // The line height comes from the tallest character of this line, so lines with different
        // fonts differ in height.
        FormattedTextOut(x, y, plain, codes, first, count, extent.height());
        m_justificationExtra = 0;
        m_justificationBreaks = 0;
        y += extent.height();
        total += extent.height();
    };

    int start = 0, lastBlank = -1, blanks = 0;
    for (int index = 0; index < plain.size(); ++index)
    {
        QSize extent = GetFormattedTextExtent(plain, codes, start, index - start + 1);
        if (extent.width() < width)
        {
            if (plain[index] == QLatin1Char('\n'))
            {
                // The line feed ends the line and is skipped, so it is neither measured nor drawn
                // with the next one.
                writeLine(start, index - start, blanks, false);
                start = index + 1;
                lastBlank = -1;
                blanks = 0;
            }
            else if (plain[index] == QLatin1Char(' '))
            {
                lastBlank = index;
                ++blanks;
            }
            continue;
        }
        if (plain[index] == QLatin1Char(' '))
            lastBlank = index;
        // As in plain justified text, at least one character is taken, so that a character wider
        // than the box cannot stop the loop.
        int end = lastBlank > start ? lastBlank : std::max(index, start + 1); // a word too wide is cut
        writeLine(start, end - start, blanks, false);
        start = lastBlank > start ? lastBlank + 1 : end;
        lastBlank = -1;
        blanks = 0;
        index = start - 1;
    }
    // What is left is marked as the last line, which keeps its natural width even when the text is
    // stretched.
    if (start < plain.size())
        writeLine(start, plain.size() - start, blanks, true);
    return total;
}

int QVXPrintCanvas::DrawFormattedText(const QString& text, QRect rect, int justification, bool frame,
                                      long background, long colour)
{
    m_painter.save();
    if (background >= 0)
        m_painter.fillRect(TextBox(rect), QVXToQColor(QVXColorRef(background)));
    if (frame)
        DrawRect(rect, BLACK, FRAME_WIDTH);
    m_painter.setPen(QVXToQColor(QVXColorRef(colour)));
    int height = 0;
    // With any other justification just the background and frame are drawn, and the result is 0.
    if (justification >= 0 && justification <= 3)
        height = DrawFormattedLines(Shrunk(rect, Dots(BOX_INSET)), text, justification);
    m_painter.restore();
    return height;
}

// ---- Lines, shapes and bitmaps ----

void QVXPrintCanvas::DrawLine(int x1, int y1, int x2, int y2, long colour, int width)
{
    m_painter.save();
    // A width of 0 would make a Qt hairline of one device pixel, so at least 1 is used. The flat
    // cap ends the line exactly at its coordinates, which keeps rules and cell borders from
    // sticking out.
    m_painter.setPen(QPen(QVXToQColor(QVXColorRef(colour)), std::max(1, width), Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
    m_painter.restore();
}

void QVXPrintCanvas::DrawHorzLine(int x1, int x2, int y, long colour, int width)
{
    DrawLine(x1, y, x2, y, colour, width);
}

void QVXPrintCanvas::DrawVertLine(int x, int y1, int y2, long colour, int width)
{
    DrawLine(x, y1, x, y2, colour, width);
}

void QVXPrintCanvas::DrawRect(QRect rect, long colour, int width)
{
    m_painter.save();
    m_painter.setPen(
        QPen(QVXToQColor(QVXColorRef(colour)), std::max(1, width), Qt::SolidLine, Qt::SquareCap));
    m_painter.setBrush(Qt::NoBrush);
    // The outline goes through the edge coordinates themselves and returns to its start, so it
    // meets lines drawn with the same numbers. The square cap fills the corner where it closes.
    const QPoint path[] = {QPoint(rect.left(), rect.top()), QPoint(rect.left(), rect.bottom()),
                           QPoint(rect.right(), rect.bottom()), QPoint(rect.right(), rect.top()),
                           QPoint(rect.left(), rect.top())};
    m_painter.drawPolyline(path, 5);
    m_painter.restore();
}

void QVXPrintCanvas::DrawRoundedRect(QRect rect, long penColour, int penWidth, long fillColour)
{
    m_painter.save();
    m_painter.setPen(QPen(QVXToQColor(QVXColorRef(penColour)), std::max(1, penWidth)));
    m_painter.setBrush(QVXToQColor(QVXColorRef(fillColour)));
    // ROUND_CORNER is the full width of the corner's ellipse, while Qt expects the radius.
    double radius = Dots(ROUND_CORNER) / 2.0;
    m_painter.drawRoundedRect(TextBox(rect), radius, radius);
    m_painter.restore();
}

void QVXPrintCanvas::DrawCircle(QRect& rect)
{
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, 1));
    m_painter.setBrush(Qt::black);
    m_painter.drawEllipse(TextBox(rect));
    m_painter.restore();
}

void QVXPrintCanvas::DrawDumbell(QRect rect)
{
    int width = Width(rect), height = Height(rect);
    // An empty or inverted rectangle draws nothing, and the divisions below cannot meet a zero
    // width.
    if (width <= 0 || height <= 0)
        return;
    // Keep a width-to-height ratio of 3 : 2.
    if (double(height) / width < 2.0 / 3.0)
    {
        // Too wide a box loses the same amount on both sides: 600 by 200 gives up 150 dots each
        // and becomes 300 by 200.
        int narrow = int((width - 1.5 * height) / 2);
        rect = FromEdges(rect.left() + narrow, rect.top(), rect.right() - narrow, rect.bottom());
    }
    else if (double(height) / width > 2.0 / 3.0)
    {
        // Too tall a box is cut above and below: 300 by 400 gives up 100 dots each and becomes 300
        // by 200.
        int lower = int((height - width * 2.0 / 3.0) / 2);
        rect = FromEdges(rect.left(), rect.top() + lower, rect.right(), rect.bottom() - lower);
    }
    rect = Shrunk(rect, Dots(DUMBELL_INSET));
    int newWidth = Width(rect);
    // The two ends take a quarter of the width each and the bar the half between them. At 200 dots
    // the ends cover 0 to 50 and 150 to 200.
    int leftEnd = rect.left() + newWidth / 4;
    int rightStart = rect.left() + 3 * newWidth / 4;
    int middle = (rect.top() + rect.bottom()) / 2;
    m_painter.save();
    m_painter.setPen(QPen(Qt::black, 1));
    m_painter.setBrush(Qt::black);
    m_painter.drawEllipse(TextBox(FromEdges(rect.left(), rect.top(), leftEnd, rect.bottom())));
    m_painter.drawEllipse(TextBox(FromEdges(rightStart, rect.top(), rect.right(), rect.bottom())));
    int bar = Dots(DUMBELL_BAR_HALF);
    m_painter.drawRect(TextBox(FromEdges(leftEnd, middle - bar, rightStart, middle + bar)));
    m_painter.restore();
}

bool QVXPrintCanvas::LoadDIB(const QString& file, QImage& image)
{
    image = QImage();
    return image.load(file);
}

// The rectangle gives the top left corner alone; the size comes from the picture, so 200 by 100
// pixels at scales 1.5 and 2 cover 300 by 200 dots and may reach beyond it. A file that cannot be
// loaded draws nothing and returns an empty size.
QSize QVXPrintCanvas::DrawBitmap(QRect rect, const QString& file, double scaleX, double scaleY)
{
    QImage image;
    if (!LoadDIB(file, image))
        return QSize(0, 0);
    QSize size(int(image.width() * scaleX), int(image.height() * scaleY));
    m_painter.drawImage(QRect(rect.topLeft(), size), image);
    return size;
}

QSize QVXPrintCanvas::DrawTransparentBitmap(const QString& file, int x, int y, QVXColorRef transparent)
{
    QImage image;
    if (!LoadDIB(file, image))
        return QSize(0, 0);
    // The loop reads each pixel as one 32-bit QRgb, so the picture must have this format first,
    // whatever the file held.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Setting the alpha byte on both sides makes the comparison depend on the colour alone.
    // Matching pixels become 0, which is fully transparent.
    QRgb key = QVXToQColor(transparent).rgb() | 0xFF000000u;
    for (int row = 0; row < image.height(); ++row)
    {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column)
            if ((pixels[column] | 0xFF000000u) == key)
                pixels[column] = 0;
    }
    m_painter.drawImage(QPoint(x, y), image);
    return QSize(0, 0);
}

// ---- Grids ----

int QVXPrintCanvas::SelectFontAndColorForCell(const QVXVTKSpreadModel& grid, int column, int row,
                                              QColor& colour) const
{
    const QVXVTKSpreadModel::Cell* cell = grid.CellAt(column, row);
    // Without a cell the plain font of size class 2 is used, and the caller's colour is left
    // untouched.
    if (cell == nullptr)
        return 2;
    int code = (cell->bold ? BOLD : 0) + (cell->underline ? UNDERLINE : 0);
    float size = cell->fontSize;
    // Maps the cell's font size to the nearest print class by upper bounds: 12 gives class 2, 13
    // gives 3, 16 gives 4 and 20 gives 6.
    code += size <= 12 ? 2 : size <= 14 ? 3 : size <= 16 ? 4 : size <= 18 ? 5 : 6;
    colour = QVXToQColor(cell->foreground);
    return code;
}

// Prints or measures one grid row at the top of the rectangle and moves that top below it. False
// means that the row does not fit in the height left, and the rectangle is then unchanged. A
// hidden row counts as done and takes no space.
bool QVXPrintCanvas::DrawSpreadRow(bool draw, QRect* rect, QVXVTKSpreadModel* grid, int row, bool fill,
                                   bool fit)
{
    if (grid->IsRowHidden(row))
        return true;
    QFontMetrics pageFont(m_painter.font(), m_device);
    // The pitch comes from the painter's current font and not from the fonts of the cells, so
    // lines in neighbouring cells stand level.
    int linePitch = pageFont.height() + pageFont.leading() + Dots(ROW_LINE_EXTRA);
    double twipsPerDotX = TwipsPerDotX();
    double twipsPerDotY = TwipsPerDotY();
    int inset = Dots(1);
    // Twips become dots first: at 600 dpi a row of 300 twips is 300 / 2.4 = 125 dots, plus the
    // inset above and below.
    int rowHeight = std::max(MINIMUM_ROW_HEIGHT, int(grid->RowHeightTwips(row) / twipsPerDotY) + 2 * inset);
    if (Height(*rect) < rowHeight)
        return false;

    // Column 0 holds the row headers and is printed only when the grid shows them.
    int firstColumn = grid->GetDisplayRowHeaders() ? 0 : 1;
    // The width sum and the drawing loop must skip the same columns, or the scale would not match
    // the row drawn; hence one shared test.
    auto counts = [&](int column)
    { return !grid->IsColumnHidden(column) && grid->ColumnWidthTwips(column) >= NARROWEST_COLUMN_TWIPS; };
    int sumTwips = 0;
    for (int column = firstColumn; column <= grid->GetMaxCols(); ++column)
        if (counts(column))
            sumTwips += grid->ColumnWidthTwips(column);
    // The insets are counted for skipped columns too, so this total can lie a little above the
    // width really drawn.
    int totalWidth = int(sumTwips / twipsPerDotX) + 2 * inset * (grid->GetMaxCols() - firstColumn + 1);
    // Fitting only ever shrinks: a row of 2000 dots in 1500 gets the scale 0.75, while a narrower
    // row keeps its size.
    double scale =
        fit && Width(*rect) < totalWidth && totalWidth > 0 ? double(Width(*rect)) / totalWidth : 1.0;

    int top = rect->top();
    int x = rect->left();
    for (int column = firstColumn; column <= grid->GetMaxCols(); ++column)
    {
        if (!counts(column))
            continue;
        int cellWidth = int((grid->ColumnWidthTwips(column) / twipsPerDotX + 2 * inset) * scale);
        int right = x + cellWidth;
        // A fitted row may end exactly on the edge: it was scaled to that width.
        bool fitted = scale < 1.0;
        // Columns from here on are left out, yet the row still counts as printed, since another
        // page would not make it any wider.
        if (right > rect->right() || (right == rect->right() && !fitted))
            break;
        if (draw)
        {
            const QVXVTKSpreadModel::Cell* cell = grid->CellAt(column, row);
            int bottomLine = top + rowHeight - inset;
            // The heading row gets a single rule below it instead of the borders of its cells.
            if (row == 0)
                DrawHorzLine(x, right, bottomLine, BLACK, inset);
            else
            {
                long borderColour = long(cell->borderColour);
                if (cell->borderSides & QVXVTKSpreadModel::BORDER_TOP)
                    DrawHorzLine(x, right, top, borderColour, inset);
                if (cell->borderSides & QVXVTKSpreadModel::BORDER_BOTTOM)
                    DrawHorzLine(x, right, bottomLine, borderColour, inset);
                if (cell->borderSides & QVXVTKSpreadModel::BORDER_LEFT)
                    DrawVertLine(x, top, bottomLine, borderColour, inset);
                if (cell->borderSides & QVXVTKSpreadModel::BORDER_RIGHT)
                    DrawVertLine(right, top, bottomLine, borderColour, inset);
            }

            int anchorX = x + inset;
            int alignment = TA_LEFT;
            if (cell->cellType == QVXVTKSpreadModel::CELL_TYPE_CENTRED ||
                cell->hAlign == QVXVTKSpreadModel::HALIGN_CENTER)
            {
                anchorX = x + inset + cellWidth / 2;
                alignment = TA_CENTER;
            }
            else if (cell->hAlign == QVXVTKSpreadModel::HALIGN_RIGHT)
            {
                anchorX = x + cellWidth;
                alignment = TA_RIGHT;
            }
            QColor textColour;
            int fontCode = SelectFontAndColorForCell(*grid, column, row, textColour);
            QString rest = QString::fromStdString(cell->text);
            // The mark is added before the text is measured, so wrapping and alignment take it
            // into account.
            if (cell->outOfRange)
            {
                // Colour alone is lost on black-and-white paper.
                rest.prepend(QLatin1Char(OUT_OF_RANGE_MARK));
                fontCode |= UNDERLINE;
            }
            QFontMetrics cellFont(FontOf(fontCode), m_device);

            // Wrap the text to the cell, never to more lines than the row holds.
            int maximumLines = std::max(1, rowHeight / std::max(1, linePitch));
            QStringList lines;
            // One line is kept back for the rest, so the text is never dropped: what does not fit
            // goes on the last line, even if that runs over the edge.
            while (cellFont.horizontalAdvance(rest) > cellWidth && lines.size() < maximumLines - 1)
            {
                QString part = rest;
                while (cellFont.horizontalAdvance(part) > cellWidth)
                {
                    int lastBlank = part.lastIndexOf(QLatin1Char(' '));
                    int lastFeed = part.lastIndexOf(QLatin1Char('\n'));
                    if (lastBlank < 0 && lastFeed < 0)
                        break;
                    // With both separators present the line feed wins, even when a blank comes
                    // later: "ab\ncd ef" is cut at 2 and not at 5. With one of them missing its -1
                    // loses to the other.
                    int cut = lastFeed >= 0 && lastBlank >= 0 && lastFeed < lastBlank
                                  ? lastFeed
                                  : std::max(lastBlank, lastFeed);
                    part = part.left(cut);
                }
                // A separator at the very start would cut the part to nothing, and the outer loop
                // would repeat forever with the same rest.
                if (part.isEmpty())
                    break;
                lines << part;
                rest = rest.mid(part.size());
                // The separators at the cut are removed, so the next line does not begin with a
                // blank.
                while (rest.startsWith(QLatin1Char(' ')))
                    rest.remove(0, 1);
                while (rest.startsWith(QLatin1Char('\n')))
                    rest.remove(0, 1);
            }
            lines << rest;

            // The fill comes before the text, or it would cover it, and is inset so that it spares
            // the borders already drawn.
            if (fill)
                m_painter.fillRect(TextBox(Shrunk(FromEdges(x, top, right, top + rowHeight), inset)),
                                   QVXToQColor(cell->background));
            int count = int(lines.size());
            for (int line = 0; line < count; ++line)
            {
                // Top alignment counts down from the upper edge and bottom alignment back from the
                // lower one. Centring starts from a full block of lines and adds half a pitch for
                // each line not used: with a row of 200, a pitch of 60 and one of 3 lines, y is 10
                // + 60 = 70 below the top.
                int y = top + inset + line * linePitch;
                if (cell->vAlign == QVXVTKSpreadModel::VALIGN_BOTTOM)
                    y = top + rowHeight + inset + (line - count) * linePitch;
                else if (cell->vAlign == QVXVTKSpreadModel::VALIGN_CENTER)
                    y = top + (rowHeight - maximumLines * linePitch) / 2 +
                        (maximumLines - count) * (linePitch / 2) + line * linePitch;
                DrawTextA(lines[line], anchorX, y, alignment | TA_TOP, fontCode, QVXFromQColor(textColour));
            }
        }
        x = right;
    }
    rect->setTop(rect->top() + rowHeight);
    return true;
}

// Prints rows from firstRow on until lastRow is reached or the rectangle is full. Once a row has
// fitted, lastRow holds the last one that did, so after a false result the caller can go on with
// the next row on a new page. With draw off the same steps just measure.
bool QVXPrintCanvas::DrawSpread(bool draw, QRect* rect, QVXVTKSpreadModel* grid, int firstRow, int& lastRow,
                                bool fill, bool fit)
{
    if (rect == nullptr || grid == nullptr || !m_initialized)
        return false;
    m_painter.save();
    int savedUnit = grid->GetUnitType();
    // Row heights and column widths are read in twips while the rows are drawn; the grid's own
    // unit is put back afterwards, so the caller's grid is not changed.
    grid->SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    lastRow = std::min(lastRow, grid->GetMaxRows());
    // The loop overwrites lastRow with its progress, so the limit has to be kept separately.
    int bound = lastRow;
    bool all = true;
    for (int row = std::max(0, firstRow); row <= bound; ++row)
    {
        if (!DrawSpreadRow(draw, rect, grid, row, fill, fit))
        {
            all = false;
            break;
        }
        lastRow = row;
    }
    grid->SetUnitType(savedUnit);
    m_painter.restore();
    return all;
}

// ---- Charts ----

void QVXPrintCanvas::DrawChart(QVXChart& chart, QRect& rect)
{
    double chartWidth = chart.GetValue(QVX_CHART_Width).toDouble();
    double chartHeight = chart.GetValue(QVX_CHART_Height).toDouble();
    if (chartWidth > 0 && chartHeight > 0)
    {
        // Keeps the chart's proportions by moving one edge. A chart of 4 to 3 in a width of 800
        // gets a height of 600, worked out from the width alone, so the new bottom may lie below
        // the old one. The caller sees the changed rectangle, even when nothing can be drawn.
        double ratio = chartWidth / chartHeight;
        if (chartWidth > chartHeight)
            rect.setBottom(rect.top() + int(Width(rect) / ratio));
        else
            rect.setRight(rect.left() + int(Height(rect) * ratio));
    }
    if (m_initialized)
        chart.Draw(m_painter, TextBox(rect));
}

// ---- Calibration blocks ----

bool QVXPrintCanvas::DrawCalResultHdr(bool draw, QRect& rect, int titleFontCode, const char* title,
                                      int columnFontCode, const char* firstColumnHeading,
                                      const QDateTime& when)
{
    QFontMetrics titleFont(FontOf(titleFontCode), m_device);
    int blockHeight = titleFont.height() + Dots(HEADER_SPACING);
    QRect below = rect;
    below.setTop(rect.top() + blockHeight);
    // The column headings are measured on a copy first, so a title is never printed at the foot of
    // a page without them, and rect stays unchanged when the block does not fit.
    QRect measured = below;
    if (blockHeight > Height(rect) ||
        !DrawCalResultSubHdr(false, measured, columnFontCode, firstColumnHeading))
        return false;
    if (!draw)
    {
        // The measuring call moves the top by the same amount as drawing would.
        rect.setTop(measured.top());
        return true;
    }
    DrawTextA(FromUtf8(title), (rect.left() + rect.right()) / 2, rect.top(), TA_CENTER | TA_TOP,
              titleFontCode, BLACK);
    DrawTextA(FormatUserDateTime(when), rect.right(), rect.top(), TA_RIGHT | TA_TOP, titleFontCode, BLACK);
    rect.setTop(rect.top() + blockHeight);
    DrawCalResultSubHdr(true, rect, columnFontCode, firstColumnHeading);
    return true;
}

bool QVXPrintCanvas::DrawCalResultSubHdr(bool draw, QRect& rect, int fontCode, const char* firstColumnHeading)
{
    QFontMetrics font(FontOf(fontCode), m_device);
    int textHeight = font.height();
    int spacing = Dots(HEADER_SPACING);
    int rule = Dots(RULE_WIDTH);
    // The block is the text, a gap, the rule and a second gap; the rule is drawn after the first
    // gap.
    int blockHeight = textHeight + 2 * spacing + rule;
    if (blockHeight > Height(rect))
        return false;
    if (draw)
    {
        int width = Width(rect);
        if (firstColumnHeading != nullptr)
            DrawTextA(FromUtf8(firstColumnHeading), rect.left(), rect.top(), TA_LEFT | TA_TOP, fontCode,
                      BLACK);
        // The headings end at 65 and 80 percent of the width, where DrawCalResultRow ends its
        // minimum and maximum, so both places must be changed together. In a width of 1000 that is
        // 650 and 800.
        DrawTextA(LoadString(IDS_MIN), rect.left() + int(width * 0.65), rect.top(), TA_RIGHT | TA_TOP,
                  fontCode, BLACK);
        DrawTextA(LoadString(IDS_MAX), rect.left() + int(width * 0.80), rect.top(), TA_RIGHT | TA_TOP,
                  fontCode, BLACK);
        DrawHorzLine(rect.left(), rect.right(), rect.top() + textHeight + spacing, BLACK, rule);
    }
    rect.setTop(rect.top() + blockHeight);
    return true;
}

bool QVXPrintCanvas::DrawCalResultRow(bool draw, QRect& rect, int fontCode, const char* label,
                                      const char* units, double value, double minimum, double maximum,
                                      int decimals)
{
    QString text = FromUtf8(label);
    // Missing or empty units leave out the brackets as well.
    if (units != nullptr && units[0] != 0)
        text += QStringLiteral(" (") + FromUtf8(units) + QStringLiteral(")");
    QFontMetrics font(FontOf(fontCode), m_device);
    int blockHeight = font.height() + Dots(ROW_SPACING);
    if (blockHeight > Height(rect))
        return false;
    if (draw)
    {
        int width = Width(rect);
        DrawTextA(text, rect.left(), rect.top(), TA_LEFT | TA_TOP, fontCode, BLACK);
        // The limits themselves count as good: with limits 1 and 5 the value 5 is plain, while 5.2
        // is printed in red and underlined with a star before it.
        bool outOfRange = value < minimum || value > maximum;
        std::string shown = QVXFormat("%c%s", outOfRange ? '*' : ' ',
                                      FormatLocaleDecimal(std::max(0, decimals), value, false).c_str());
        // Underlined as well as red, so black-and-white paper keeps the mark.
        DrawTextA(QString::fromStdString(shown), rect.left() + width / 2, rect.top(), TA_RIGHT | TA_TOP,
                  outOfRange ? fontCode | UNDERLINE : fontCode, outOfRange ? RED : BLACK);
        // The extreme double values stand for a limit that does not exist, and its column stays
        // empty.
        if (minimum != -DBL_MAX)
            DrawTextA(QString::fromStdString(FormatLocaleDecimal(std::max(0, decimals), minimum, false)),
                      rect.left() + int(width * 0.65), rect.top(), TA_RIGHT | TA_TOP, fontCode, BLACK);
        if (maximum != DBL_MAX)
            DrawTextA(QString::fromStdString(FormatLocaleDecimal(std::max(0, decimals), maximum, false)),
                      rect.left() + int(width * 0.80), rect.top(), TA_RIGHT | TA_TOP, fontCode, BLACK);
    }
    // The top moves in both modes, so measuring several rows in turn gives the same positions as
    // printing them.
    rect.setTop(rect.top() + blockHeight);
    return true;
}
