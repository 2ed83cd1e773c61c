/*
 * Draws the texts, rules, pictures, footers and page headers of printed reports through QPainter.
 * Attach comes first: it opens the job, builds the font table for the target's resolution and
 * records the paper size, and later calls measure and paint against that job. Positions are
 * printer dots, while design lengths in 1/600 inch pass through Scale. The page headers combine
 * values of the current visit with texts from the calculation server, place them on a grid of
 * fifteen columns and move the area's top down so that the caller can go on below. The selected
 * font is shared state: label/value pairs use it, and a header that changes it puts it back.
 */
#include "QVXReportPrintContext.h"

#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "IQVXExCalc.h"
#include "QVXChartFont.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXLocale.h"
#include "QVXOleDateTime.h"
#include "QVXPaths.h"
#include "QVXPatientFile.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXVisit.h"
#include "QVXWeight.h"

#include <QFontMetrics>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

namespace
{
const int DESIGN_DPI = 600;
// An entry of 80 is 9.6 point and one of 140 is 16.8 point. The five steps set the stride of the
// font table, so FontIndex and CreateReportFonts, which both work in fives, have to change
// together with this array.
const int SIZE_STEP_HEIGHTS[5] = {80, 90, 100, 120, 140}; // 1/600 inch
const char* const REPORT_FACE = "Microsoft Sans Serif";
const double MILLIMETRES_PER_INCH = 25.4;
const double HALF_INCH_IN_MILLIMETRES = 12.7;
const int FOOTER_INSET = 5;            // dots
const int FOOTER_LEFT_TEXT_WIDTH = 81; // characters
const char DEMOGRAPHIC_DELIMITER[] = "\x16";
const char* const REPORTS_KEY = "SOFTWARE\\Velorant\\Stravo\\ReportsDlg";
const char* const LOGO_FILE_VALUE = "strLogoFile";
const char* const DEFAULT_LOGO_FILE = "KinoraLogoSmall.bmp";
const int HEADER_STEP_EXTRA = 10;   // 1/600 inch
const int HEADER_ROW_GAP = 50;      // 1/600 inch
const int NLHEP_HEADER_EXTRA = 100; // 1/600 inch
const int HEADER_GRID_COLUMNS = 15;
const int LABEL_GAP_X = 2;

// Demographic items of the calculation server.
enum DemographicItem
{
    // These numbers are passed to the server as they stand, as text when asking for data and as
    // integers when asking for a label, so they have to agree with the server's own numbering.
    GENDER = 6009,
    RACE = 6010,
    SITE_NAME = 6015,
    // Height and weight come from the visit itself through Measurement; the server is asked about
    // them only for a label, when there is no current visit.
    HEIGHT = 6020,
    WEIGHT = 6021,
    AGE = 6025,
    ROOM = 6038,
    PACKS_PER_DAY = 6051,
    YEARS_SMOKED = 6054,
    TOBACCO_PRODUCT = 6058,
    SITE_DIVISION = 6084,
};

// A patient never given a race (0) has no race text; the server would
// report the code as invalid, so the cell stays empty without asking.
bool IsUnsetCode(QVXPatientFile& file, int demographicId)
{
    return demographicId == RACE && file.GetPatient().GetRaceListID() == 0;
}

QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

// A label that ends in a colon, without it: DrawLabelAndValue adds one.
QString WithoutColon(int id)
{
    QString text = Text(id);
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Converts to the C library's conventions, where years count from 1900 and months from 0: March
// 2021 becomes tm_year 121 and tm_mon 2. An invalid date gives an all-zero structure, which is no
// real date, so VisitDate and VisitTime test the status before they call this.
std::tm TmOf(const QVXOleDateTime& when)
{
    std::tm value{};
    if (when.GetStatus() != QVXOleDateTime::Status::Valid)
        return value;
    value.tm_year = when.GetYear() - 1900;
    value.tm_mon = when.GetMonth() - 1;
    value.tm_mday = when.GetDay();
    value.tm_hour = when.GetHour();
    value.tm_min = when.GetMinute();
    value.tm_sec = when.GetSecond();
    value.tm_isdst = -1;
    // mktime works on a copy because it may rewrite the fields it is given. A visit stored at
    // 02:30 on a night when the clocks skip that hour could come back as 03:30; taking only the
    // weekday and the day of the year from the copy keeps the recorded time as it was.
    std::tm normalised = value;
    std::mktime(&normalised); // fills in the weekday
    value.tm_wday = normalised.tm_wday;
    value.tm_yday = normalised.tm_yday;
    return value;
}

QString VisitDate(const QVXVisit* visit)
{
    if (visit == nullptr || visit->GetVisitDateTime().GetStatus() != QVXOleDateTime::Status::Valid)
        return QString();
    return QString::fromStdString(QVXGetLocale().FormatDate(TmOf(visit->GetVisitDateTime())));
}

QString VisitTime(const QVXVisit* visit)
{
    if (visit == nullptr || visit->GetVisitDateTime().GetStatus() != QVXOleDateTime::Status::Valid)
        return QString();
    return QString::fromStdString(QVXGetLocale().FormatTime(TmOf(visit->GetVisitDateTime())));
}

QString TwoDecimals(double value)
{
    RoundToDecimals(value, 2);
    return QString::fromStdString(FormatLocaleDecimal(2, value, false));
}

const int INCHES_PER_FOOT = 12;

// A height as a clinician writes it in the display unit: whole centimetres
// or inches, metres to the centimetre, feet with their inches.
QString HeightText(float centimetres, int unit)
{
    // Zero or less counts as not measured and leaves the cell blank instead of printing a height
    // of 0.
    if (centimetres <= 0.0f)
        return QString();
    if (unit < QVXHeight::Inch || unit > QVXHeight::Centimetre)
        unit = QVXHeight::Centimetre;
    QVXHeight height;
    height.Set(centimetres, QVXHeight::Centimetre);
    if (unit == QVXHeight::Foot)
    {
        height.ConvertTo(QVXHeight::Inch);
        // Rounding to whole inches comes before the split into feet, so the inches part stays
        // between 0 and 11. For example, 182.5 cm is 71.85 inches, which rounds to 72 and prints
        // as "6 ft 0 in"; rounding after the split would give "5 ft 12 in".
        const long inches = std::lround(height.value);
        return QString::fromStdString(std::to_string(inches / INCHES_PER_FOOT) + " ft " +
                                      std::to_string(inches % INCHES_PER_FOOT) + " in");
    }
    height.ConvertTo(unit);
    if (unit == QVXHeight::Metre)
    {
        double metres = height.value;
        RoundToDecimals(metres, 2);
        return QString::fromStdString(FormatLocaleDecimal(2, metres, false) + " m");
    }
    return QString::fromStdString(std::to_string(std::lround(height.value)) +
                                  (unit == QVXHeight::Inch ? " in" : " cm"));
}

// A weight in whole units of the display unit, with its symbol.
QString WeightText(float kilograms, int unit)
{
    if (kilograms <= 0.0f)
        return QString();
    // A unit outside the known range falls back to kilograms. The check also keeps the index into
    // the symbol table below within bounds.
    if (unit < QVXWeight::Ounce || unit > QVXWeight::Gram)
        unit = QVXWeight::Kilogram;
    QVXWeight weight;
    weight.Set(kilograms, QVXWeight::Kilogram);
    weight.ConvertTo(unit);
    // Indexed by unit - 1, so it depends on QVXWeight numbering its units from 1 in exactly this
    // order. A further unit needs a symbol here as well as a wider range check above.
    const char* const symbols[] = {" oz", " lb", " kg", " g"};
    return QString::fromStdString(std::to_string(std::lround(weight.value)) + symbols[unit - 1]);
}

// Gives null for a missing file, for a negative index (no visit chosen) and for an index past the
// end of the collection, so callers need only the one null test before they read visit values.
QVXVisit* CurrentVisitOf(QVXPatientFile* file)
{
    if (file == nullptr)
        return nullptr;
    QVXVisitsCollection& visits = file->GetVisits();
    int index = visits.GetCurrentIndex();
    if (index < 0 || index >= visits.GetCount())
        return nullptr;
    return visits.GetItemAs(index);
}

// Gives only the horizontal part, and the caller adds the vertical one. A format that is not
// listed is drawn left-aligned.
int QtAlignment(int format)
{
    if (format == QVXReportPrintContext::FORMAT_CENTER || format == QVXReportPrintContext::FORMAT_CENTER_ALT)
        return Qt::AlignHCenter;
    if (format == QVXReportPrintContext::FORMAT_RIGHT)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}
} // namespace

// The configured logo is read once, here. A setting changed later reaches only contexts built
// afterwards, unless SetLogoFile is called.
QVXReportPrintContext::QVXReportPrintContext() : m_logoFile(ConfiguredLogoFile()) {}

QVXReportPrintContext::~QVXReportPrintContext()
{
    Release();
}

// An owner replaces whatever server was set before, so a call to SetCalcServer that should win has
// to come after this one. A null owner clears the owner but leaves the server in place.
void QVXReportPrintContext::SetOwner(QVXReportsDlg* owner)
{
    m_owner = owner;
    if (owner != nullptr)
        m_server = owner->CalcServer();
}

QString QVXReportPrintContext::LoadString(int id) const
{
    return Text(id);
}

QString QVXReportPrintContext::ConfiguredLogoFile()
{
    std::string name = DEFAULT_LOGO_FILE;
    QVXSettingsKey key = QVXSettingsKey::Open(QVXMachineSettings(), REPORTS_KEY);
    QVXSettingsValue value;
    // The default name stays in force when the key is missing, or when the value is absent, is not
    // a string or is empty.
    if (key.IsValid() && key.QueryValue(LOGO_FILE_VALUE, value) && value.type == QVX_REG_SZ &&
        !value.text.empty())
        name = value.text;
    key.Close();
    // A name, never a path: the picture stays in the configuration folder.
    name = SanitizeFileNamePart(name);
    // If cleaning leaves nothing of the name, the path is empty as well, and DrawBitmap then draws
    // no logo.
    if (name.empty())
        return QString();
    return QString::fromStdString(QVXExecutableFolder() + "cfg/" + name);
}

// Calling this during an open job returns true and keeps that job; the target just passed in is
// destroyed unused, because this method owns it.
bool QVXReportPrintContext::Attach(std::unique_ptr<QVXPrintTarget> target, const char* documentName)
{
    if (IsAttached())
        return true;
    QRect page;
    if (!Init(std::move(target), documentName, 0x10, REPORT_FACE, 0, 0, 0, 0, page, 1))
        return false;
    // Has to follow Init, since the pixel sizes of the fonts come from Scale, which needs the
    // resolution of the open target.
    CreateReportFonts();
    DeterminePageSize();
    m_selectedFont = 0;
    return true;
}

void QVXReportPrintContext::Release()
{
    if (!IsAttached())
        return;
    Cleanup();
}

// Maps a font code to its slot in the table: the style (code / 8) picks a group of five and the
// low three bits the size in it. Code 10 is style 1, size step 2, so slot 1 * 5 + 2 = 7, bold at
// 100/600 inch. The low bits should stay within 0 to 4, because 5 would already land in the next
// style's group. A slot outside the table becomes slot 0, the smallest plain font.
int QVXReportPrintContext::FontIndex(int code)
{
    int slot = (code / 8) * 5 + (code % 8);
    return slot >= 0 && slot < REPORT_FONT_COUNT ? slot : 0;
}

QFont QVXReportPrintContext::ReportFont(int code) const
{
    return m_fonts[size_t(FontIndex(code))];
}

void QVXReportPrintContext::CreateReportFonts()
{
    QString face = QVXChartFont::MapFaceName(REPORT_FACE);
    for (int slot = 0; slot < REPORT_FONT_COUNT; ++slot)
    {
        // Styles run 0 plain, 1 bold, 2 underlined, 3 both: the lowest bit of the style is bold
        // and the next one underline. This must match the order FontIndex assumes.
        int style = slot / 5;
        QFont font(face);
        font.setStyleHint(QFont::SansSerif);
        // Sized in pixels, not points, so the letters follow the same dots as the scaled layout:
        // step 2 is 100 pixels at 600 dpi and 50 at 300 dpi. The lower bound of 1 is there because
        // Qt rejects a pixel size of zero.
        font.setPixelSize(std::max(1, int(Scale(SIZE_STEP_HEIGHTS[slot % 5]))));
        font.setWeight(style % 2 == 1 ? QFont::Bold : QFont::Normal);
        font.setUnderline((style / 2) % 2 == 1);
        m_fonts[size_t(slot)] = font;
    }
}

void QVXReportPrintContext::DeterminePageSize()
{
    // The paper of the target itself: a PDF or the printer the job goes to.
    QPaintDevice* device = Target()->Device();
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device))
    {
        // Millimetres are exact for both A4 and Letter; Qt's inches are rounded.
        QRectF paper = paged->pageLayout().fullRect(QPageLayout::Millimeter);
        m_pageWidthInches = paper.width() / MILLIMETRES_PER_INCH;
        m_pageHeightInches = paper.height() / MILLIMETRES_PER_INCH;
        return;
    }
    // A device that is not paged has no page layout, so its size in dots divided by its resolution
    // stands in for the paper. The lower bound of 1 prevents a division by zero.
    int dpiX = std::max(1, Target()->DotsPerInchX());
    int dpiY = std::max(1, Target()->DotsPerInchY());
    m_pageWidthInches = double(device->width()) / dpiX;
    m_pageHeightInches = double(device->height()) / dpiY;
}

double QVXReportPrintContext::Scale(double length) const
{
    return AdjustForPrintQuality(length);
}

// Settings replace all four defaults together; a margin stored as 0 is taken as 0 and does not
// bring its default back.
void QVXReportPrintContext::ApplyMargins(QVXReportRect* rect) const
{
    int left = DEFAULT_LEFT_MARGIN, top = DEFAULT_TOP_MARGIN, right = DEFAULT_RIGHT_MARGIN,
        bottom = DEFAULT_BOTTOM_MARGIN;
    if (m_settings != nullptr)
    {
        left = m_settings->ReportsDlg.nLeftMargin;
        right = m_settings->ReportsDlg.nRightMargin;
        top = m_settings->ReportsDlg.nTopMargin;
        bottom = m_settings->ReportsDlg.nBottomMargin;
    }
    ApplyMarginsWith(rect, left, top, right, bottom);
}

// Takes the rectangle as the printable area, centred on the paper. With 8.5 inch paper and 8
// inches printable, 0.5 inch is lost, or 6.35 mm on each side. A left margin of 1300 (13 mm) then
// needs only 6.65 mm more, which is 157 dots at 600 dpi; with no loss it would be 307. A margin
// smaller than the unprintable border gives a negative offset and moves that edge outwards.
void QVXReportPrintContext::ApplyMarginsWith(QVXReportRect* rect, int left, int top, int right,
                                             int bottom) const
{
    if (rect == nullptr || !IsAttached())
        return;
    double dpiX = std::max(1, Target()->DotsPerInchX());
    double dpiY = std::max(1, Target()->DotsPerInchY());
    double pixelsPerMmX = dpiX / MILLIMETRES_PER_INCH;
    double pixelsPerMmY = dpiY / MILLIMETRES_PER_INCH;
    // The part of the paper the printer cannot print on, in inches.
    double horizontalLoss = m_pageWidthInches > 0 ? m_pageWidthInches - rect->Width() / dpiX : 0.0;
    double verticalLoss = m_pageHeightInches > 0 ? m_pageHeightInches - rect->Height() / dpiY : 0.0;
    // The loss covers both opposite edges, so multiplying by half an inch in millimetres converts
    // it and gives each edge its half in one step.
    double horizontalMm = horizontalLoss * HALF_INCH_IN_MILLIMETRES;
    double verticalMm = verticalLoss * HALF_INCH_IN_MILLIMETRES;
    int leftOffset = int((left * 0.01 - horizontalMm) * pixelsPerMmX);
    int rightOffset = int((right * 0.01 - horizontalMm) * pixelsPerMmX);
    int topOffset = int((top * 0.01 - verticalMm) * pixelsPerMmY);
    int bottomOffset = int((bottom * 0.01 - verticalMm) * pixelsPerMmY);
    rect->left += leftOffset;
    rect->right -= rightOffset;
    rect->top += topOffset;
    rect->bottom -= bottomOffset;
}

int QVXReportPrintContext::TextHeight(const QString& text, int fontCode) const
{
    // The huge rectangle keeps a long text from being limited by width, and a quarter of INT_MAX
    // leaves room for arithmetic on its edges without overflow. Without an open job there is no
    // device, and the result is not in printer dots.
    QFontMetrics metrics(ReportFont(fontCode), Target() ? Target()->Device() : nullptr);
    return metrics.boundingRect(QRect(0, 0, INT_MAX / 4, INT_MAX / 4), Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

int QVXReportPrintContext::TextWidth(const QString& text, int fontCode) const
{
    QFontMetrics metrics(ReportFont(fontCode), Target() ? Target()->Device() : nullptr);
    return metrics.horizontalAdvance(text);
}

// Leaves the rectangle as it is, so the caller moves on by the height returned, which is rounded
// up so that the next text does not overlap. Returns 0 without a rectangle or an open job.
int QVXReportPrintContext::DrawText(const QString& text, QVXReportRect* rect, int format, int fontCode,
                                    QVXColorRef colour)
{
    if (rect == nullptr || !IsAttached())
        return 0;
    QPainter& painter = Painter();
    // The painter is shared by the whole job; saving and restoring it keeps this font and pen out
    // of whatever is drawn next.
    painter.save();
    painter.setFont(ReportFont(fontCode));
    painter.setPen(QVXToQColor(colour));
    QRectF box(rect->left, rect->top, std::max(1, rect->Width()), std::max(1, rect->Height()));
    QRectF drawn;
    painter.drawText(box, QtAlignment(format) | Qt::AlignTop | Qt::TextDontClip, text, &drawn);
    painter.restore();
    return int(std::ceil(drawn.height()));
}

// The rectangle shrinks whether or not anything is drawn, so a trial run with draw false belongs
// on a copy. Drawing does not wait for the check for room: a caller that must not overrun the page
// measures first. False means no height is left, but also a null rectangle or no open job.
bool QVXReportPrintContext::DrawParagraph(bool draw, QVXReportRect* rect, bool fromTop, const QString& text,
                                          int fontCode)
{
    if (rect == nullptr || !IsAttached())
        return false;
    QFont font = ReportFont(fontCode);
    QFontMetrics metrics(font, Target()->Device());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    int width = std::max(1, rect->Width());
    int height =
        text.isEmpty() ? 0 : metrics.boundingRect(QRect(0, 0, width, INT_MAX / 4), flags, text).height();
    if (draw && !text.isEmpty())
    {
        QPainter& painter = Painter();
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        QRectF drawn;
        painter.drawText(QRectF(rect->left, rect->top, width, std::max(height, 1)), flags | Qt::TextDontClip,
                         text, &drawn);
        painter.restore();
        // Once drawn, the height Qt reports replaces the measured one, so that the space taken
        // matches what is on the page.
        height = int(std::ceil(drawn.height()));
    }
    if (fromTop)
        rect->top += height;
    else
        rect->bottom -= height;
    return rect->top < rect->bottom;
}

QSize QVXReportPrintContext::DrawTextAligned(const QString& text, int x, int y, int alignment, int fontCode,
                                             QVXColorRef colour)
{
    if (!IsAttached())
        return QSize();
    QFont font = ReportFont(fontCode);
    QFontMetrics metrics(font, Target()->Device());
    int width = metrics.horizontalAdvance(text);
    // The mask works because the bits of TA_RIGHT lie within TA_CENTER, as in GDI, where they are
    // 2 and 6. The vertical flags are told apart in the same way through TA_BASELINE.
    int horizontal = alignment & TA_CENTER;
    int left = horizontal == TA_CENTER ? x - width / 2 : (horizontal == TA_RIGHT ? x - width : x);
    int vertical = alignment & TA_BASELINE;
    // QPainter places text at a point by its baseline, so a top-aligned text goes down by its
    // ascent: y 1000 with an ascent of 80 is drawn at 1080.
    int baseline =
        vertical == TA_BASELINE ? y : (vertical == TA_BOTTOM ? y - metrics.descent() : y + metrics.ascent());
    QPainter& painter = Painter();
    painter.save();
    painter.setFont(font);
    painter.setPen(QVXToQColor(colour));
    painter.drawText(QPoint(left, baseline), text);
    painter.restore();
    return QSize(width, metrics.height());
}

void QVXReportPrintContext::DrawLabelAndValue(int labelId, const QString& value, int x, int gapInX, int y)
{
    // Stripping the colon and adding it again gives exactly one, whether or not the string
    // resource already ends in it.
    QString label = WithoutColon(labelId) + QLatin1Char(':');
    DrawTextAligned(label, x, y, TA_LEFT | TA_TOP, m_selectedFont, BLACK);
    // With a label 300 dots wide, an "X" of 50 and a gap of 2, the value starts 400 dots after x.
    // Nothing limits its width, so a long value can run into the next column of a header.
    int valueX =
        x + TextWidth(label, m_selectedFont) + gapInX * TextWidth(QStringLiteral("X"), m_selectedFont);
    DrawTextAligned(value, valueX, y, TA_LEFT | TA_TOP, m_selectedFont, BLACK);
}

void QVXReportPrintContext::DrawFrame(int left, int top, int right, int bottom, QVXColorRef colour, int width)
{
    if (!IsAttached())
        return;
    QPainter& painter = Painter();
    painter.save();
    painter.setPen(
        QPen(QVXToQColor(colour), std::max(1, width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The first corner is repeated to close the frame. A polyline does not join its last point to
    // its first, so the square caps are what fill the top left corner.
    const QPoint path[] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}};
    painter.drawPolyline(path, 5);
    painter.restore();
}

QSize QVXReportPrintContext::DrawBitmap(int left, int top, int right, int bottom, const QString& path)
{
    QImage image;
    if (!IsAttached() || path.isEmpty() || !LoadDIB(path, image))
        return QSize(left, top);
    Painter().drawImage(QRect(left, top, right - left, bottom - top), image);
    return QSize(right - left, bottom - top);
}

int QVXReportPrintContext::DrawPageNumber(bool draw, QVXReportRect* rect, const QString& leftText, int page,
                                          int total)
{
    const int fontCode = 0;
    QString pageText = Text(IDS_RPT_PAGE) + QLatin1Char(' ') + QString::number(page);
    // A total of 0 means the number of pages is not known, and the footer then shows the page
    // number alone.
    if (total != 0)
        pageText += QLatin1Char(' ') + Text(IDS_RPT_OF) + QLatin1Char(' ') + QString::number(total);
    int height = TextHeight(pageText, fontCode);
    if (draw && rect != nullptr && IsAttached())
    {
        int width = TextWidth(pageText, fontCode);
        DrawTextAligned(pageText, rect->right - width - FOOTER_INSET, rect->bottom - FOOTER_INSET,
                        TA_LEFT | TA_TOP, fontCode, BLACK);
        // The padding only lengthens short texts. A left text of more than 81 characters is kept
        // whole and may reach the page number.
        DrawTextAligned(leftText.leftJustified(FOOTER_LEFT_TEXT_WIDTH, QLatin1Char(' ')), rect->left,
                        rect->bottom - FOOTER_INSET, TA_LEFT | TA_TOP, fontCode, BLACK);
    }
    return 2 * height;
}

// The file only decides whether data or a label is asked for; it is not passed on, so the server
// has to be holding the same patient and visit. A missing server or a failed call gives an empty
// text.
std::string QVXReportPrintContext::GetDemographicText(QVXPatientFile* file, int demographicId) const
{
    if (m_server == nullptr)
        return std::string();
    std::string text;
    if (file != nullptr && file->GetVisits().GetCurrentIndex() >= 0)
    {
        if (IsUnsetCode(*file, demographicId))
            return std::string();
        if (m_server->GetDemographicData(DEMOGRAPHIC_DELIMITER, 0, std::to_string(demographicId), &text) !=
            S_OK)
            return std::string();
        return text;
    }
    if (m_server->GetDemographicLabel(demographicId, &text) != S_OK)
        return std::string();
    return text;
}

QString QVXReportPrintContext::Demographic(QVXPatientFile* file, int id) const
{
    return QString::fromStdString(GetDemographicText(file, id));
}

QString QVXReportPrintContext::Measurement(QVXPatientFile* file, int id) const
{
    const QVXVisit* visit = CurrentVisitOf(file);
    // Without a visit the header shows the item's label, as for the others.
    if (visit == nullptr)
        return Demographic(file, id);
    // Any id other than HEIGHT is treated as weight, so only those two may be passed in. Without
    // settings the units are centimetres and kilograms.
    if (id == HEIGHT)
        return HeightText(visit->GetHeight(), m_settings ? m_settings->HeightUnit : QVXHeight::Centimetre);
    return WeightText(visit->GetWeight(), m_settings ? m_settings->WeightUnit : QVXWeight::Kilogram);
}

QString QVXReportPrintContext::FullName(QVXPatientFile* file) const
{
    if (file == nullptr)
        return QString();
    const QVXPatient& patient = file->GetPatient();
    std::string name = patient.GetLastName();
    // The comma appears only when there is a last name to separate from the rest.
    if (!name.empty())
        name += ", ";
    name += patient.GetFirstName() + " " + patient.GetMiddleName();
    return QString::fromStdString(name);
}

QString QVXReportPrintContext::IdNumber(QVXPatientFile* file) const
{
    return file != nullptr ? QString::fromStdString(file->GetPatient().GetIDNumber()) : QString();
}

// The distance from one header line to the next: the font's line height plus 10/600 inch, which is
// 10 dots at 600 dpi.
int QVXReportPrintContext::Step(int fontCode) const
{
    return TextHeight(QStringLiteral("X"), fontCode) + int(Scale(HEADER_STEP_EXTRA));
}

// Does not check for an open job itself, so its callers must have done so. The pen is a fixed
// number of dots and is not scaled, which makes the rule thinner on paper as the resolution rises.
void QVXReportPrintContext::HorizontalLine(int left, int right, int y)
{
    QPainter& painter = Painter();
    painter.save();
    painter.setPen(QPen(Qt::black, PEN_WIDTH));
    painter.drawLine(left, y, right, y);
    painter.restore();
}

// Relies on its callers to have checked the area and the open job. The rows are meant to be
// written directly in the call, as an initializer_list does not keep its items alive beyond that
// expression.
void QVXReportPrintContext::DrawSiteHeader(QVXReportRect* area, QVXPatientFile* file,
                                           std::initializer_list<std::initializer_list<HeaderItem>> rows)
{
    const int centre = area->left + area->Width() / 2;
    int step = Step(2);
    int y = area->top;
    DrawTextAligned(Demographic(file, SITE_NAME), centre, y, TA_CENTER | TA_TOP, 2, BLACK);
    y += step;
    DrawTextAligned(Demographic(file, SITE_DIVISION), centre, y, TA_CENTER | TA_TOP, 2, BLACK);
    y += 2 * step;
    HorizontalLine(area->left, area->right, y);

    // The header's font is its own: the page goes on in the one it had.
    const int previousFont = m_selectedFont;
    SelectFont(1);
    step = Step(1);
    // Whole-number division, so an area 4700 dots wide has columns of 313 and an item in column 5
    // starts 1565 dots from the left. The few dots left over stay at the right edge.
    const int column = area->Width() / HEADER_GRID_COLUMNS;
    y += int(Scale(HEADER_ROW_GAP));
    for (const std::initializer_list<HeaderItem>& row : rows)
    {
        for (const HeaderItem& item : row)
            DrawLabelAndValue(item.labelId, item.value, area->left + item.gridColumn * column, LABEL_GAP_X,
                              y);
        y += step;
    }
    // The new top lies on the closing rule itself; a caller that wants space below it has to add
    // its own.
    area->top = y + int(Scale(HEADER_ROW_GAP));
    HorizontalLine(area->left, area->right, area->top);
    SelectFont(previousFont);
}

// Without a current visit, the values read from the visit are blank, while those that go through
// Demographic or Measurement show the server's label for the item.
void QVXReportPrintContext::DrawReportHeader(QVXReportRect* area, QVXPatientFile* file)
{
    if (area == nullptr || !IsAttached())
        return;
    QVXVisit* visit = CurrentVisitOf(file);
    DrawSiteHeader(
        area, file,
        {{{IDS_RPT_NAME, FullName(file), 0},
          {IDS_RPT_ID, IdNumber(file), 5},
          {IDS_RPT_BMI, visit ? TwoDecimals(visit->GetBMI()) : QString(), 8},
          {IDS_RPT_DATE, VisitDate(visit), 11}},
         {{IDS_RPT_TECH, visit ? QString::fromStdString(visit->GetVisitAuxData(2)) : QString(), 0},
          {IDS_RPT_HEIGHT, Measurement(file, HEIGHT), 5},
          {IDS_RPT_AGE, Demographic(file, AGE), 8},
          {IDS_RPT_TIME, VisitTime(visit), 11}},
         {{IDS_RPT_DOCTOR, visit ? QString::fromStdString(visit->GetVisitAuxData(1)) : QString(), 0},
          {IDS_RPT_WEIGHT, Measurement(file, WEIGHT), 5},
          {IDS_RPT_GENDER, Demographic(file, GENDER), 8},
          {IDS_RPT_RACE, Demographic(file, RACE), 11}}});
}

void QVXReportPrintContext::DrawNlhepHeader(QVXReportRect* area, QVXPatientFile* file)
{
    if (area == nullptr || !IsAttached())
        return;
    QVXVisit* visit = CurrentVisitOf(file);
    // Age in the free column 8: in column 10 it ran into the date beside it.
    // Race from column 4: from column 5 the server's longest race text ran
    // into the height.
    DrawSiteHeader(area, file,
                   {{{IDS_RPT_NAME, FullName(file), 0},
                     {IDS_RPT_ID, IdNumber(file), 5},
                     {IDS_RPT_AGE, Demographic(file, AGE), 8},
                     {IDS_RPT_DATE, VisitDate(visit), 11}},
                    {{IDS_RPT_GENDER, Demographic(file, GENDER), 0},
                     {IDS_RPT_RACE, Demographic(file, RACE), 4},
                     {IDS_RPT_HEIGHT, Measurement(file, HEIGHT), 8},
                     {IDS_RPT_WEIGHT, Measurement(file, WEIGHT), 11}},
                    {{IDS_RPT_TOBACCO_PRODUCT, Demographic(file, TOBACCO_PRODUCT), 0},
                     {IDS_RPT_YEARS_SMOKED, Demographic(file, YEARS_SMOKED), 5},
                     {IDS_RPT_PACKS_PER_DAY, Demographic(file, PACKS_PER_DAY), 9}}});
    // Adds a sixth of an inch under the closing rule, so here, unlike in the other headers, the
    // page goes on clear of it.
    area->top += int(Scale(NLHEP_HEADER_EXTRA));
}

void QVXReportPrintContext::DrawLogoHeader(QVXReportRect* area, QVXPatientFile* file)
{
    if (area == nullptr || !IsAttached())
        return;
    QVXVisit* visit = CurrentVisitOf(file);
    // Taken from the font the page has selected, not from the header's own, so the caller's choice
    // of font changes the logo's size and the position of the first rule.
    int step = Step(m_selectedFont);
    const int column = area->Width() / HEADER_GRID_COLUMNS;
    auto x = [&](int gridColumn) { return area->left + gridColumn * column; };

    // Giving 13 of the 15 columns to the text leaves the logo two columns and the dots lost in the
    // division: 631 wide for an area of 4700.
    QVXReportRect logo{area->left, area->top + step, area->right - 13 * column, 8 * step};
    DrawBitmap(logo.left, logo.top, logo.right, logo.bottom, m_logoFile);

    QVXReportRect text{logo.right, area->top, area->right, area->bottom};
    DrawTextAligned(Demographic(file, SITE_NAME), text.left + text.Width() / 2, area->top, TA_CENTER | TA_TOP,
                    10, BLACK);
    int y = area->top + 2 * step;
    HorizontalLine(text.left, text.right, y);

    // The header's font is its own: the page goes on in the one it had.
    const int previousFont = m_selectedFont;
    SelectFont(1);
    step = Step(1);
    y += int(Scale(HEADER_ROW_GAP));
    DrawLabelAndValue(IDS_RPT_NAME, FullName(file), x(2), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_ID, IdNumber(file), x(7), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_GENDER, Demographic(file, GENDER), x(11), LABEL_GAP_X, y);
    y += step;
    DrawLabelAndValue(IDS_RPT_TECH, visit ? QString::fromStdString(visit->GetVisitAuxData(2)) : QString(),
                      x(2), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_HEIGHT, Measurement(file, HEIGHT), x(7), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_DATE, VisitDate(visit), x(11), LABEL_GAP_X, y);
    y += step;
    DrawLabelAndValue(IDS_RPT_DOCTOR, visit ? QString::fromStdString(visit->GetVisitAuxData(1)) : QString(),
                      x(2), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_WEIGHT, Measurement(file, WEIGHT), x(7), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_ROOM, Demographic(file, ROOM), x(11), LABEL_GAP_X, y);
    y += step;
    DrawLabelAndValue(IDS_RPT_BSA, visit ? TwoDecimals(visit->GetBSA()) : QString(), x(2), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_AGE, Demographic(file, AGE), x(7), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_RACE, Demographic(file, RACE), x(11), LABEL_GAP_X, y);
    y += step;
    DrawLabelAndValue(IDS_RPT_SUPINE_BP, visit ? QString::fromStdString(visit->GetSupineBP()) : QString(),
                      x(7), LABEL_GAP_X, y);
    DrawLabelAndValue(IDS_RPT_STANDING_BP, visit ? QString::fromStdString(visit->GetStandingBP()) : QString(),
                      x(11), LABEL_GAP_X, y);
    // This step follows the fifth row, so the closing rule clears the blood pressures as well.
    y += step;
    HorizontalLine(text.left, text.right, y + int(Scale(HEADER_ROW_GAP)));
    area->top = y + int(Scale(HEADER_ROW_GAP));
    SelectFont(previousFont);
}
