/*
 * Exercises graph controls without showing a window, by painting them into recording devices or
 * images and checking the recorded commands, cell rectangles, signals and clipboard. The order
 * matters: Draw() ends sample mode, and a following paint lays out the cells in the control's
 * model. Double clicks and context menus then look up their point in those cells, so tests that
 * use a position paint first. The calculation server tests instead attach a control to a server
 * whose answers they choose, and count how often it reacts.
 */
#include "QVXGraphControl.h"

#include "CQVXExCalc.h"
#include "LumaplotTestApp.h"
#include "QVXCapturedMessages.h"
#include "QVXChartLiveCanvas.h"
#include "QVXExCalcSession.h"
#include "QVXGraphFactory.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXTinyGraphControl.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

namespace
{
// Builds one arch of a sine from 21 points, as wide and as high as size. Loop(2.0) starts at (0,
// 0), peaks at step 10 with about (1, 2) and comes back to nearly zero at x = 2.
std::vector<QPointF> Loop(double size)
{
    std::vector<QPointF> points;
    for (int step = 0; step <= 20; ++step)
        points.emplace_back(size * step / 20.0, size * std::sin(3.14159 * step / 20.0));
    return points;
}

// Separators become "-", so comparing one list checks the grouping as well as the entries. No real
// action in these menus may have that text.
QStringList MenuTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// A server whose answers a test chooses.
class ChosenServer : public CQVXExCalc
{
public:
    explicit ChosenServer(QVXExCalcSession& session) : CQVXExCalc(session) {}
    // Read again on each HasVisitData call, so a test can change the answer between two
    // attachments.
    HRESULT hasVisitData = 0;
    bool refuseNotifyList = false;

    HRESULT HasVisitData(int32_t* b) override
    {
        *b = hasVisitData;
        return S_OK;
    }
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        // The refusal returns before the base class sees the client, so the client is never
        // registered and a later broadcast has no way to reach it.
        if (refuseNotifyList)
            return E_POINTER;
        return CQVXExCalc::AddToNotifyList(std::move(client));
    }
};

class QVXGraphControlTest : public testing::Test
{
protected:
    // Runs ahead of each test body, because Qt widgets cannot be constructed before the
    // application object exists.
    QVXGraphControlTest() { LumaplotTestApp(); }
};
} // namespace

TEST_F(QVXGraphControlTest, AMontageCellPerCurveInTheSameProportionsOnScreenAndPage)
{
    QVXTinyGraphControl control;
    for (double size : {1.0, 2.0, 3.0})
        control.AddCurve(Loop(size));
    // Until Draw() is called the control shows sample data in place of the added curves.
    control.Draw();

    const struct
    {
        int dotsPerInch;
    } targets[] = {{96}, {600}};
    std::vector<std::vector<QRectF>> cellsInInches;
    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.dotsPerInch);
        // Six by four inches on both targets: 576 x 384 dots at 96 dpi and 3600 x 2400 at 600 dpi.
        QSize sizeDots(6 * target.dotsPerInch, 4 * target.dotsPerInch);
        QVXRecordingPaintDevice device(sizeDots.width(), sizeDots.height(), target.dotsPerInch);
        {
            QPainter painter(&device);
            control.Renderer().Draw(painter, QRectF(QPointF(0, 0), QSizeF(sizeDots)),
                                    {double(target.dotsPerInch), false, 0.0});
        }
        const QVXGraphModel& model = control.Model();
        ASSERT_EQ(model.subgraphCount, 3);
        // The model holds the cells of the latest paint only, so they are copied out, in inches,
        // before the next target's pass replaces them.
        std::vector<QRectF> inches;
        for (int i = 0; i < 3; ++i)
        {
            const QRect& cell = model.subgraphRects[i];
            inches.emplace_back(cell.x() / double(target.dotsPerInch), cell.y() / double(target.dotsPerInch),
                                cell.width() / double(target.dotsPerInch),
                                cell.height() / double(target.dotsPerInch));
            // Each cell's chart frame lies in its own cell.
            EXPECT_TRUE(QRectF(cell).contains(model.subgraphLayouts[i].FrameRect()));
        }
        cellsInInches.push_back(inches);
        // Each sub-graph shows its own title line.
        int subtitles = 0;
        for (const QVXRecordedCommand& text : device.Texts())
            subtitles += text.text.startsWith(QStringLiteral("Curve ")) ? 1 : 0;
        // An exact count catches a title painted twice as well as a missing one.
        EXPECT_EQ(subtitles, 3);
    }
    for (int i = 0; i < 3; ++i)
    {
        // The tolerance of 0.035 inch is a little over three screen pixels (0.035 x 96 = 3.36),
        // which leaves room for whole-pixel rounding at 96 dpi.
        EXPECT_NEAR(cellsInInches[0][i].x(), cellsInInches[1][i].x(), 0.035);
        EXPECT_NEAR(cellsInInches[0][i].width(), cellsInInches[1][i].width(), 0.035);
        EXPECT_NEAR(cellsInInches[0][i].height(), cellsInInches[1][i].height(), 0.035);
    }
}

TEST_F(QVXGraphControlTest, SampleModeDrawsTheSampleCountUntilDraw)
{
    QVXTinyGraphControl control;
    control.SetSampleSubgraphCount(4);
    // Four is set first so that the fallback shows: had the bad value merely been ignored, the
    // count would still be 4 and not 1.
    control.SetSampleSubgraphCount(16); // out of range: the default
    EXPECT_EQ(control.GetSampleSubgraphCount(), 1);
    control.SetSampleSubgraphCount(4);
    QVXRecordingPaintDevice device(800, 600, 96);
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 600), {});
    }
    EXPECT_EQ(control.Model().subgraphCount, 4);
    int footers = 0;
    for (const QVXRecordedCommand& text : device.Texts())
        footers += text.text == QStringLiteral("Sample Data Only!!") ? 1 : 0;
    // The footer belongs to the sub-graph, not to the page, so four cells give four of them.
    EXPECT_EQ(footers, 4);

    control.Draw(); // no curves: the empty state
    // Drops the sample pass's commands, so that the search below reads only what the second paint
    // wrote.
    device.Clear();
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 600), {});
    }
    EXPECT_EQ(control.Model().subgraphCount, 0);
    bool emptyMessage = false;
    for (const QVXRecordedCommand& text : device.Texts())
        emptyMessage |= text.text == QStringLiteral("No efforts were selected.");
    EXPECT_TRUE(emptyMessage);
}

TEST_F(QVXGraphControlTest, MonochromeTargetsDrawTheCurvesBlack)
{
    QVXTinyGraphControl control;
    control.AddCurve(Loop(1.0));
    control.AddCurve(Loop(2.0));
    control.Draw();
    // The colour pass is the counter-check: it proves the test can see coloured pens, without
    // which finding none in monochrome would mean little.
    for (bool monochrome : {false, true})
    {
        SCOPED_TRACE(monochrome);
        QVXRecordingPaintDevice device(800, 400, 96);
        {
            QPainter painter(&device);
            control.Render(painter, QRectF(0, 0, 800, 400), {96.0, monochrome, 0.0});
        }
        bool coloured = false;
        // A pen counts as coloured when its red, green and blue differ: (255, 0, 0) does, the grey
        // (128, 128, 128) does not. Fully transparent pens are skipped because they leave no
        // visible mark. Brushes and text are not looked at.
        for (const QVXRecordedCommand& command : device.Commands())
            if (command.kind == QVXRecordedCommand::Line || command.kind == QVXRecordedCommand::Polygon ||
                command.kind == QVXRecordedCommand::Path)
                coloured |=
                    command.pen.isValid() && command.pen.alpha() > 0 &&
                    (command.pen.red() != command.pen.green() || command.pen.green() != command.pen.blue());
        EXPECT_EQ(coloured, !monochrome);
    }
}

TEST_F(QVXGraphControlTest, DoubleClicksReportTheSubgraphUnderThePoint)
{
    QVXTinyGraphControl control;
    // The widget has the same size as the device below, so the painted cells and the mouse
    // positions share one coordinate system.
    control.resize(800, 200);
    control.AddCurve(Loop(1.0));
    control.AddCurve(Loop(1.0));
    control.Draw();
    QVXRecordingPaintDevice device(800, 200, 96);
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 200), {});
    }
    QSignalSpy spy(&control, &QVXGraphControl::DblClickGraph);
    // A copy and not a reference, since the point is used again after the draw mode has changed.
    const QRect second = control.Model().subgraphRects[1];
    QTest::mouseDClick(&control, Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(1, 1)); // outside every cell
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the zero-based index, so the second sub-graph reports 1.
    EXPECT_EQ(spy.at(0).at(0).value<short>(), 1);

    // In real-time mode the same point reports nothing, so the count stays at 1.
    control.SetDrawMode(QVX_DRAW_REALTIME);
    QTest::mouseDClick(&control, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(QVXGraphControlTest, GraphTypeMenuChecksTheOwnTypeAndSelectsByCode)
{
    QVXTinyGraphControl control;
    control.SetAllowGraphTypeChanges(true);
    // The caller owns the returned menu. Its actions can be triggered directly, without the menu
    // ever being shown.
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(QPoint(5, 5)));
    QStringList texts = MenuTexts(*menu);
    // Four leading entries come before 18 graph types with codes 0 to 17, so a type's action sits
    // at index 4 + code. MVV with code 3 is at index 7, and the last entry, at index 21, sends 17.
    ASSERT_EQ(texts.size(), 4 + 18);
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"&Properties ...", "-", "Copy", "-"}));
    EXPECT_EQ(texts[4], "FVC");
    EXPECT_EQ(texts.last(), "<None>");
    QAction* own = menu->actions()[4 + 3];
    EXPECT_EQ(own->text(), "MVV");
    EXPECT_TRUE(own->isChecked());

    QSignalSpy spy(&control, &QVXGraphControl::SelectGraph);
    menu->actions().last()->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<short>(), 17);
}

TEST_F(QVXGraphControlTest, CopyPointsIsOfferedOnlyOverACurveAndCopiesItsText)
{
    QVXTinyGraphControl control;
    control.AddCurve({{0, 0}, {0.5, 1.25}});
    control.AddCurve({{1, 2}, {3, 4}});
    // Before any paint no sub-graph is known.
    std::unique_ptr<QMenu> before(control.BuildContextMenu(QPoint(10, 10)));
    EXPECT_EQ(MenuTexts(*before), (QStringList{"&Properties ...", "-", "Copy Image"}));

    control.Draw();
    QVXRecordingPaintDevice device(800, 400, 96);
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 400), {});
    }
    // The point is given only when the menu is built, so the copy action has to remember which
    // sub-graph lay under it.
    QPoint onSecond = control.Model().subgraphRects[1].center();
    std::unique_ptr<QMenu> menu(control.BuildContextMenu(onSecond));
    EXPECT_EQ(MenuTexts(*menu), (QStringList{"&Properties ...", "-", "Copy Image", "Copy Points"}));
    menu->actions().last()->trigger();
    // One line per point, x and y parted by a tab, with a line end after the last point too. The
    // first curve holds other numbers, so copying the wrong one would show.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\r\n3\t4\r\n");

    // The cells are laid out in an area one pixel narrower and lower than the target, so the last
    // column and row belong to no sub-graph.
    std::unique_ptr<QMenu> outside(control.BuildContextMenu(QPoint(799, 399)));
    EXPECT_FALSE(MenuTexts(*outside).contains("Copy Points"));
}

TEST_F(QVXGraphControlTest, CopyImagePutsSvgAndPngOfTheWholeControl)
{
    QVXTinyGraphControl control;
    control.resize(600, 300);
    control.AddCurve(Loop(1.0));
    control.AddCurve(Loop(2.0));
    control.Draw();
    control.RunCommand(QVX_CMD_COPY_IMAGE);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    QSvgRenderer svg(data->data("image/svg+xml"));
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 600, 300));
    // Either element is accepted, as a curve can be written as a path or as a polyline.
    EXPECT_TRUE(data->data("image/svg+xml").contains("<path") ||
                data->data("image/svg+xml").contains("<polyline"));
    ASSERT_TRUE(data->hasImage());
    QImage png = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(png.size(), QSize(600, 300));
    // Copying leaves the screen's cells alone (none were painted on screen).
    EXPECT_EQ(control.Model().subgraphCount, 0);
}

TEST_F(QVXGraphControlTest, AControlInRealTimeModeCopiesAnEmptyPicture)
{
    QVXTinyGraphControl control;
    control.AddCurve(Loop(1.0));
    control.Draw();
    control.SetDrawMode(QVX_DRAW_REALTIME);
    QVXGraphImage image = control.MakeImage(QSize(200, 100));
    EXPECT_FALSE(image.svg.contains("<path"));
    // The centre of the 200 x 100 picture. The comparison includes alpha, so a transparent
    // background would fail too.
    EXPECT_EQ(image.png.pixelColor(100, 50), QColor(Qt::white));
}

TEST_F(QVXGraphControlTest, EveryControlKeepsItsOwnLiveState)
{
    QVXTinyGraphControl first, second;
    for (QVXTinyGraphControl* control : {&first, &second})
    {
        control->Tiny().chart.SetValues(
            {{QVX_CHART_XMin, 0.0}, {QVX_CHART_XMax, 10.0}, {QVX_CHART_YMin, 0.0}, {QVX_CHART_YMax, 10.0}});
        control->SetDrawMode(QVX_DRAW_REALTIME);
        control->LiveCanvas().Repaint(QSize(200, 100));
    }
    EXPECT_TRUE(first.IsRealTimePictureShown());
    // QImage shares its pixels until one side is written to, so this copy keeps the old picture
    // even if the canvas paints on.
    QImage secondBefore = second.LiveCanvas().Image();
    for (int sample = 1; sample < 5; ++sample)
        first.LiveCanvas().AppendPoint(1, 0, sample, sample);
    // The one full repaint is the Repaint call above; the four appended samples are added to the
    // existing picture without another.
    EXPECT_EQ(first.LiveCanvas().FullRepaints(), 1);
    EXPECT_EQ(second.LiveCanvas().Image(), secondBefore);
    EXPECT_EQ(second.Tiny().chart.GetData(1)->GetNumPoints(0), 0);

    second.SetDrawMode(QVX_DRAW_NORMAL);
    EXPECT_FALSE(second.IsRealTimePictureShown());
    EXPECT_TRUE(first.IsRealTimePictureShown());
}

TEST_F(QVXGraphControlTest, FactoryMakesAControlByAnyOfItsNames)
{
    // The lookup ignores case and also takes a second name and a form with library prefix and
    // version suffix. All four must lead to the same kind of control.
    for (const char* name :
         {"QVXTinyGraphCtrl", "qvxtinygraphctrl", "LumaplotTiny", "LUMAPLOTPF.QVXTinyGraphCtrl.1"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->PropertyTable().ControlKind(), "QVXTinyGraphCtrl");
    }
    // Unknown and empty names give null rather than a default control, so callers have to check
    // the result.
    EXPECT_EQ(QVXGraphFactory::Create(u"QVXNoSuchCtrl"), nullptr);
    EXPECT_EQ(QVXGraphFactory::Create(u""), nullptr);
    EXPECT_NE(QVXGraphFactory::CreateByGraphType(3), nullptr);
    EXPECT_EQ(QVXGraphFactory::CreateByGraphType(QVX_GRAPH_TYPE_NONE), nullptr);
}

TEST_F(QVXGraphControlTest, CalculationServerLinkFollowsAttachNotifyAndDetach)
{
    // Declared before the server, which is built on a reference to it, so that it is destroyed
    // last.
    QVXExCalcSession session;
    auto server = std::make_unique<ChosenServer>(session);
    QVXTinyGraphControl control;
    control.DetachCalcObject(); // not attached: nothing happens
    EXPECT_FALSE(control.GetCalcObjectAttached());

    control.AttachCalcObject(server.get());
    EXPECT_TRUE(control.GetCalcObjectAttached());
    EXPECT_EQ(control.VisitChanges(), 0); // no visit data yet
    server->RedrawGXGraphs();             // told by name
    EXPECT_EQ(control.VisitChanges(), 1);
    EXPECT_TRUE(control.IsDataLoaded());

    // A filter change reloads while the data are loaded.
    control.SetPreFilter(true);
    EXPECT_EQ(control.VisitChanges(), 2);

    control.DetachCalcObject();
    EXPECT_FALSE(control.GetCalcObjectAttached());
    EXPECT_FALSE(control.IsDataLoaded());
    server->RedrawGXGraphs();
    EXPECT_EQ(control.VisitChanges(), 2);
    // A real change from true to false, yet it reloads nothing because detaching has cleared the
    // loaded state.
    control.SetPreFilter(false);
    EXPECT_EQ(control.VisitChanges(), 2);

    // A server that already has a visit is read at once; one that closes detaches its clients.
    server->hasVisitData = 1;
    control.AttachCalcObject(server.get());
    EXPECT_EQ(control.VisitChanges(), 3);
    // Destroys the server while the control is still attached; the control must let go of its
    // pointer by itself.
    server.reset();
    EXPECT_FALSE(control.GetCalcObjectAttached());
}

TEST_F(QVXGraphControlTest, AFailingNotifyListIsShownAndTheLinkStays)
{
    // Catches message boxes so that the test can count them.
    QVXCapturedMessages messages;
    QVXExCalcSession session;
    ChosenServer server(session);
    server.refuseNotifyList = true;
    server.hasVisitData = 1;
    QVXTinyGraphControl control;
    control.AttachCalcObject(&server);
    EXPECT_EQ(messages.BoxTexts().size(), 1u);
    EXPECT_TRUE(control.GetCalcObjectAttached());
    // The server does report a visit, but after the failed registration the control does not go on
    // to read it.
    EXPECT_EQ(control.VisitChanges(), 0);
    // Detaching has to work for a client that never got onto the notify list.
    control.DetachCalcObject();
}

TEST_F(QVXGraphControlTest, AControlThatGoesBeforeItsServerIsForgotten)
{
    QVXExCalcSession session;
    ChosenServer server(session);
    {
        QVXTinyGraphControl control;
        // The control leaves the scope still attached, so its destruction alone must end the link.
        control.AttachCalcObject(&server);
    }
    // The broadcast reaches no dead control.
    EXPECT_EQ(server.RedrawGXGraphs(), S_OK);
}

// The controls declare opaque painting, so whatever they leave unpainted
// shows what lay under them: every pixel of the widget is theirs to paint,
// round the montage's cells and on the live picture alike.
TEST_F(QVXGraphControlTest, EveryControlPaintsEveryPixelOfItsWidget)
{
    for (const QString& name : QVXGraphFactory::ClassNames())
        for (short drawMode : {short(QVX_DRAW_NORMAL), short(QVX_DRAW_REALTIME)})
            for (const QSize& size : {QSize(301, 203), QSize(160, 480)})
            {
                SCOPED_TRACE(testing::Message() << name.toStdString() << " draw mode " << drawMode << " "
                                                << size.width() << "x" << size.height());
                std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(name);
                ASSERT_NE(control, nullptr);
                control->SetDrawMode(drawMode);
                control->resize(size);
                QImage image(size, QImage::Format_ARGB32);
                // Starting from full transparency, a pixel the control misses keeps an alpha below
                // 255 and is counted.
                image.fill(Qt::transparent);
                // Passing DrawChildren alone leaves out DrawWindowBackground, which render()
                // includes by default. With it Qt would fill the background itself and hide the
                // gaps this test looks for.
                control->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                // Counting first gives one failure per picture instead of up to 61103 for the 301
                // x 203 size.
                int unpainted = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        unpainted += qAlpha(image.pixel(x, y)) != 255;
                EXPECT_EQ(unpainted, 0);
            }
}
