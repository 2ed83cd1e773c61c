/*
 * Drives a report print context against a paint device that records what is drawn, and in one test
 * against real PDF writers, then checks fonts, scaling, text heights, footers, margins and page
 * headers. Drawing needs an attached target; the calls go through it to the recorder, whose texts
 * and lines are read back and compared. The header tests share a fixture that also gives the
 * context a calculation server taken from an opened chooser. Tests that look up texts after
 * several drawings clear the recorder in between, so a match cannot come from an earlier one.
 */
#include "QVXReportPrintContext.h"

#include "QVXReportFixture.h"
#include "QVXReportStrings.h"

#include "IQVXExCalc.h"
#include "QVXExCalcSession.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPdfWriter>

#include <algorithm>

using namespace reporttests;

namespace
{
// The target is built around the test's own device. Each test declares its devices before the
// context, so they are still there when the context lets go of its target.
std::unique_ptr<QVXPrintTarget> Recorder(QVXRecordingPaintDevice& device)
{
    return std::make_unique<RecordingTarget>(device);
}
} // namespace

TEST(QVXReportPrintContext, FontCodesChooseSizeAndStyle)
{
    struct Case
    {
        int code;
        int slot;
        bool bold;
        bool underline;
    };
    // Codes 31, 32 and -1 fall back to slot 0 in plain style, just like code 0, so an unknown code
    // still yields a usable font.
    const Case cases[] = {
        {0, 0, false, false},  {1, 1, false, false},  {5, 5, true, false},   {9, 6, true, false},
        {18, 12, false, true}, {25, 16, true, true},  {26, 17, true, true},  {28, 19, true, true},
        {31, 0, false, false}, {32, 0, false, false}, {-1, 0, false, false},
    };
    QVXEnsureApplication();
    QVXRecordingPaintDevice device(4800, 6000, 600);
    QVXReportPrintContext context;
    ASSERT_TRUE(context.Attach(Recorder(device), "Test"));
    for (const Case& each : cases)
    {
        EXPECT_EQ(QVXReportPrintContext::FontIndex(each.code), each.slot) << each.code;
        QFont font = context.ReportFont(each.code);
        EXPECT_EQ(font.bold(), each.bold) << each.code;
        EXPECT_EQ(font.underline(), each.underline) << each.code;
    }
    // Sizes 80, 90, 100, 120, 140 in 1/600 inch: dots at 600 dpi.
    EXPECT_EQ(context.ReportFont(0).pixelSize(), 80);
    // Slot and size are separate things: code 26 sits in slot 17 and gives 100 dots, while code 5
    // has the same 80 dots as code 0 and differs from it by being bold.
    EXPECT_EQ(context.ReportFont(26).pixelSize(), 100);
    EXPECT_EQ(context.ReportFont(5).pixelSize(), 80);
}

TEST(QVXReportPrintContext, ScaleFollowsTheTargetResolutionUnrounded)
{
    QVXEnsureApplication();
    // Both devices stand for the same 8 by 10 inch area (4800 / 600 and 2400 / 300), so the
    // resolution is all that differs between the two contexts.
    QVXRecordingPaintDevice fine(4800, 6000, 600), coarse(2400, 3000, 300);
    QVXReportPrintContext at600, at300;
    ASSERT_TRUE(at600.Attach(Recorder(fine), "Test"));
    ASSERT_TRUE(at300.Attach(Recorder(coarse), "Test"));
    EXPECT_EQ(at600.Scale(3.0), 3.0);
    // Layout lengths are in 1/600 inch: 3 * 300 / 600 = 1.5 dots. The exact comparison fails if
    // the half dot is rounded away, which would add up over a page.
    EXPECT_EQ(at300.Scale(3.0), 1.5);
    EXPECT_EQ(at300.ReportFont(0).pixelSize(), 40);
}

TEST(QVXReportPrintContext, TextsFootersAndReleaseBehaveAsLaidOut)
{
    QVXEnsureApplication();
    QVXRecordingPaintDevice device(4800, 6000, 600);
    QVXReportPrintContext context;
    context.Release(); // before any job: nothing happens
    ASSERT_TRUE(context.Attach(Recorder(device), "Test"));

    QVXReportRect box{1000, 1000, 2000, 1100};
    // DrawText returns the height it used; this one-line height is the yardstick for the two-line
    // text below.
    const int oneLine = context.DrawText("Centre", &box, QVXReportPrintContext::FORMAT_CENTER, 1, 0);
    const double centred = device.Texts().back().position.x();
    // The two centring codes must put the same text at the same x, to the right of the box's left
    // edge at 1000.
    context.DrawText("Centre", &box, QVXReportPrintContext::FORMAT_CENTER_ALT, 1, 0);
    EXPECT_EQ(device.Texts().back().position.x(), centred);
    EXPECT_GT(centred, 1000);
    const int twoLines = context.DrawText("First\nSecond", &box, QVXReportPrintContext::FORMAT_LEFT, 1, 0);
    // The band around twice the height leaves room for line spacing, yet still fails if the line
    // break is ignored or counted twice.
    EXPECT_GT(twoLines, 1.8 * oneLine);
    EXPECT_LT(twoLines, 2.2 * oneLine);

    device.Clear();
    QVXReportRect page{0, 0, 4800, 6000};
    // With false as first argument the footer is measured and not drawn: the recorder stays empty,
    // but the height of two text lines comes back for the caller to keep free.
    const int reserved = context.DrawPageNumber(false, &page, "Miller", 2, 0);
    EXPECT_TRUE(device.Texts().empty());
    EXPECT_EQ(reserved, 2 * context.TextHeight("Page 2", 0));
    context.DrawPageNumber(true, &page, "Miller", 2, 0);
    std::vector<QString> texts;
    for (const QVXRecordedCommand& text : device.Texts())
        texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString("Page  2")), texts.end());
    device.Clear();
    // The last argument is the number of pages. Given as 0 above it leaves the text at "Page  2";
    // given as 3 it adds the "of" part.
    context.DrawPageNumber(true, &page, "Miller", 2, 3);
    texts.clear();
    for (const QVXRecordedCommand& text : device.Texts())
        texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString("Page  2  of  3")), texts.end());

    context.Release();
    // A second release must do no harm, and drawing afterwards returns a height of 0 instead of
    // reaching for a target that is gone.
    context.Release();
    EXPECT_FALSE(context.IsAttached());
    EXPECT_EQ(context.DrawText("late", &box, 0, 1, 0), 0);
}

// The paper is the target's own; the margins end where the settings put
// them on the paper, whatever border the target cannot print on.
TEST(QVXReportPrintContext, MarginsAreMeasuredFromThePaperOfTheTarget)
{
    QVXEnsureApplication();
    const double border = 0.13; // inch on each side
    // The writer does not own its buffer. Declared ahead of the context that will own the writer,
    // the buffer outlives it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    auto writer = std::make_unique<QPdfWriter>(&buffer);
    writer->setResolution(600);
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(QMarginsF(border, border, border, border), QPageLayout::Inch);
    QVXReportPrintContext context;
    ASSERT_TRUE(context.Attach(std::make_unique<QVXPrintPagedTarget>(std::move(writer)), "Test"));
    EXPECT_NEAR(context.GetPageWidth(), 210.0 / 25.4, 1e-6);

    // The rectangle starts as the printable area, whose origin lies inside the unprintable border,
    // so margins have to be reduced by that border.
    QSize printable = context.Target()->PrintableDots();
    QVXReportRect rect{0, 0, printable.width(), printable.height()};
    // Margins are given in hundredths of a millimetre. 13 mm is about 307 dots at 600 dpi and the
    // border takes 78 of them, so rect.left should come out near 229.
    context.ApplyMarginsWith(&rect, 1300, 1400, 1300, 1400);
    // 13 and 14 mm from the paper's edges, within a quarter millimetre
    // (the writer rounds its page to points).
    const double quarterMillimetre = 0.25 * 600 / 25.4;
    EXPECT_NEAR(border * 600 + rect.left, 13.0 * 600 / 25.4, quarterMillimetre);
    EXPECT_NEAR(border * 600 + (printable.width() - rect.right), 13.0 * 600 / 25.4, quarterMillimetre);
    EXPECT_NEAR(border * 600 + rect.top, 14.0 * 600 / 25.4, quarterMillimetre);
    context.Release();

    QBuffer letterBuffer;
    letterBuffer.open(QIODevice::WriteOnly);
    auto letter = std::make_unique<QPdfWriter>(&letterBuffer);
    letter->setPageSize(QPageSize(QPageSize::Letter));
    QVXReportPrintContext onLetter;
    ASSERT_TRUE(onLetter.Attach(std::make_unique<QVXPrintPagedTarget>(std::move(letter)), "Test"));
    EXPECT_NEAR(onLetter.GetPageWidth(), 8.5, 1e-3);
    EXPECT_NEAR(onLetter.GetPageHeight(), 11.0, 1e-3);
}

class QVXReportHeaderTest : public ReportTest
{
protected:
    // Uses EXPECT_TRUE for the attachment because ASSERT_TRUE returns without a value and cannot
    // stand in a function that returns a reference.
    QVXReportPrintContext& Attached()
    {
        m_chooser = OpenChooser();
        m_context.SetCalcServer(m_chooser->CalcServer());
        EXPECT_TRUE(m_context.Attach(std::make_unique<RecordingTarget>(m_device), "Test"));
        return m_context;
    }
    // The y of the lowest ruled line drawn.
    double LowestLine()
    {
        // Stays at -1 when nothing ruled was drawn. For a line y1 is enough as long as the rules
        // are horizontal; paths and polygons count with the bottom of their bounds.
        double lowest = -1;
        for (const QVXRecordedCommand& command : m_device.Commands())
            if (command.kind == QVXRecordedCommand::Line || command.kind == QVXRecordedCommand::Path ||
                command.kind == QVXRecordedCommand::Polygon)
                lowest = std::max(lowest, command.kind == QVXRecordedCommand::Line ? command.line.y1()
                                                                                   : command.rect.bottom());
        return lowest;
    }

    // Declared before the context, so the chooser whose server the context was given is destroyed
    // after it.
    std::unique_ptr<QVXReportsDlg> m_chooser;
    QVXReportPrintContext m_context;
};

TEST_P(QVXReportHeaderTest, HeadersLeaveTheTopBelowTheirLowerLine)
{
    QVXReportPrintContext& context = Attached();
    QVXReportRect area{300, 300, 4800, 6000};
    context.DrawReportHeader(&area, &m_file);
    // The header moves area.top down to where the body may begin, which has to be its lowest rule
    // within one dot.
    EXPECT_NEAR(area.top, LowestLine(), 1.0);
    ASSERT_NE(FindText("Miller, Anna Jo"), nullptr);
    ASSERT_NE(FindText("Name:"), nullptr);
    EXPECT_NE(FindText("22.36"), nullptr); // BMI, 2 decimals

    // The server's longest gender and race texts too.
    for (const int code : {1, 3, 5})
    {
        // The codes give sexes 1, 3, 3 with races 1, 3, 5; the minimum keeps the sex within the
        // first three entries.
        m_file.GetPatient().SetSexListID(std::min(code, 3));
        m_file.GetPatient().SetRaceListID(code);
        m_device.Clear();
        QVXReportRect nlhep{300, 300, 4800, 6000};
        context.DrawNlhepHeader(&nlhep, &m_file);
        // This header leaves a further gap of 100 layout units below its lowest rule, scaled to
        // the resolution of the target.
        EXPECT_NEAR(nlhep.top, LowestLine() + context.Scale(100), 1.0);
        EXPECT_NE(FindText("Tobacco Product:"), nullptr);
        EXPECT_EQ(FindText("Tobacco Product::"), nullptr);
        // No label or value runs into the next one on its row.
        const std::vector<QVXRecordedCommand> texts = m_device.Texts();
        for (const QVXRecordedCommand& text : texts)
            for (const QVXRecordedCommand& other : texts)
            {
                // Only texts with exactly the same y count as one row, and each is compared just
                // with those starting to its right.
                if (&text == &other || text.position.y() != other.position.y() ||
                    other.position.x() <= text.position.x())
                    continue;
                // The metrics are taken for the recording device, so the width is in the same dots
                // as the recorded positions.
                const double right =
                    text.position.x() + QFontMetrics(text.font, &m_device).horizontalAdvance(text.text);
                EXPECT_LT(right, other.position.x())
                    << text.text.toStdString() << " runs into " << other.text.toStdString();
            }
    }
}

TEST_P(QVXReportHeaderTest, AHeaderLeavesTheFontAsItFoundIt)
{
    // The logo header measures its first step in the font in use: a header
    // that kept its own font would push the next page's header lower.
    QVXReportPrintContext& context = Attached();
    for (auto draw : {&QVXReportPrintContext::DrawReportHeader, &QVXReportPrintContext::DrawLogoHeader,
                      &QVXReportPrintContext::DrawNlhepHeader})
    {
        // Each kind of header starts from the same font, so a difference between its two drawings
        // comes from that header alone.
        context.SelectFont(0);
        QVXReportRect first{300, 300, 4800, 6000};
        (context.*draw)(&first, &m_file);
        QVXReportRect second{300, 300, 4800, 6000};
        (context.*draw)(&second, &m_file);
        EXPECT_EQ(second.top, first.top);
    }
}

TEST_P(QVXReportHeaderTest, HeightAndWeightPrintInTheDisplayUnitsWithTheirUnit)
{
    struct Case
    {
        int heightUnit;
        int weightUnit;
        const char* height;
        const char* weight;
    };
    // All rows show 170.2 cm and 72.6 kg: 170.2 / 2.54 is 67 in, or 5 ft 7 in, and 72.6 kg is 160
    // lb or 2561 oz. The last row has unit codes outside the others and falls back to cm and kg.
    const Case cases[] = {
        {4, 3, "170 cm", "73 kg"},      {1, 2, "67 in", "160 lb"}, {3, 4, "1.70 m", "72600 g"},
        {2, 1, "5 ft 7 in", "2561 oz"}, {9, 0, "170 cm", "73 kg"},
    };
    Visit().SetHeight(170.2f);
    Visit().SetWeight(72.6f);
    QVXReportPrintContext& context = Attached();
    // The settings are passed once by address, so the units changed inside the loop must take
    // effect at the next header without another call.
    context.SetSettings(&m_registry);
    for (const Case& each : cases)
    {
        m_registry.HeightUnit = each.heightUnit;
        m_registry.WeightUnit = each.weightUnit;
        for (auto draw : {&QVXReportPrintContext::DrawReportHeader, &QVXReportPrintContext::DrawLogoHeader,
                          &QVXReportPrintContext::DrawNlhepHeader})
        {
            m_device.Clear();
            QVXReportRect area{300, 300, 4800, 6000};
            (context.*draw)(&area, &m_file);
            EXPECT_NE(FindText(each.height), nullptr) << each.height;
            EXPECT_NE(FindText(each.weight), nullptr) << each.weight;
        }
    }
    // An unknown measurement stays blank.
    Visit().SetHeight(0.0f);
    m_device.Clear();
    QVXReportRect area{300, 300, 4800, 6000};
    context.DrawReportHeader(&area, &m_file);
    for (const QVXRecordedCommand& text : m_device.Texts())
        EXPECT_FALSE(text.text.endsWith(" cm")) << text.text.toStdString();
}

TEST_P(QVXReportHeaderTest, NameWithoutLastNameHasNoLeadingComma)
{
    m_file.GetPatient().SetLastName("");
    QVXReportPrintContext& context = Attached();
    QVXReportRect area{300, 300, 4800, 6000};
    context.DrawReportHeader(&area, &m_file);
    EXPECT_NE(FindText("Anna Jo"), nullptr);
}

// Index -1 means no current visit. The same field then yields the server's label for it instead of
// the patient's value.
TEST_P(QVXReportHeaderTest, WithoutACurrentVisitDemographicsAreTheirLabels)
{
    QVXReportPrintContext& context = Attached();
    const std::string value = context.GetDemographicText(&m_file, 6009);
    std::string label;
    ASSERT_EQ(m_chooser->CalcServer()->GetDemographicLabel(6009, &label), S_OK);
    m_file.GetVisits().SetCurrentIndex(-1);
    EXPECT_EQ(context.GetDemographicText(&m_file, 6009), label);
    // Guards the comparison above: if label and value were equal, it would pass even when the
    // missing visit was ignored.
    EXPECT_NE(label, value);
}

// TEST_P bodies run only through an instantiation of their suite, so a new fixture here needs a
// line of its own.
QVX_INSTANTIATE_BACKEND_TESTS(QVXReportHeaderTest);
