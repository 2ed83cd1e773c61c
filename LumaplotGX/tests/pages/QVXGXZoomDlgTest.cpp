/*
 * Tests the zoom dialog, which builds a second control from a byte stream of the opening control's
 * state and, on OK, writes the copy's state back into the same stream. Cancel must leave the bytes
 * alone. The fixture makes the stream before each test and collects assertion reports in place of
 * the usual handler. Most tests use the dialog directly without running it modally; the last goes
 * the whole way, from a double click on the opening control through the modal loop and back.
 */
#include "GXPagesTestSupport.h"
#include "GXTestServer.h"
#include "QVXAssert.h"
#include "QVXGXCtrl.h"
#include "QVXGXZoomDlg.h"
#include "QVXGraphControlPropertyAccess.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int32_t VO2 = 3190;
constexpr int32_t VCO2 = 3191;

class GXZoomDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsurePagesApplication();
        opening = std::make_unique<QVXGXCtrl>();
        opening->SetY1Variable(VO2);
        opening->SetY2Variable(VCO2);
        opening->SetFontSize(12);
        // Saved after the setters, so the stream carries both variables and font size 12.
        stream = opening->SaveZoomStream();
        // The handler holds this fixture, so TearDown has to put the previous one back.
        m_previous = QVXSetAssertHandler([this](const std::string&, int, const std::string& message)
                                         { reports.push_back(message); });
    }
    void TearDown() override
    {
        // The control goes first, while the handler still collects reports and the server still
        // exists.
        opening.reset();
        QVXSetAssertHandler(m_previous);
    }

    // Outlives the controls attached to it.
    GXTestServer server;
    // The control that opens the zoom.
    std::unique_ptr<QVXGXCtrl> opening;
    // The dialog writes into this array on OK, so it must outlive any dialog opened on it.
    QByteArray stream;
    std::vector<std::string> reports;

private:
    QVXAssertHandler m_previous;
};
} // namespace

TEST_F(GXZoomDlgTest, OkWritesTheZoomedStateBackForTheOpeningControl)
{
    // A QByteArray copy shares its data until one side is written to, so this keeps the old bytes
    // whatever the dialog does to stream.
    const QByteArray before = stream;
    {
        // The inner block destroys the dialog before the server's client list is checked.
        QVXGXZoomDlg dialog(stream, &server, opening.get());
        QVXGXCtrl* copy = dialog.ZoomedControl();
        EXPECT_EQ(copy->GetY1Variable(), VO2);
        EXPECT_EQ(copy->GetFontSize(), 12);
        EXPECT_TRUE(copy->GetCalcObjectAttached());
        // No zoom from within the zoom.
        EXPECT_FALSE(copy->GetEnableZoom());

        QVXGraphControlPropertyAccess access(copy);
        ASSERT_TRUE(access.SetProperty("Y2Variable", 0));
        ASSERT_TRUE(access.SetProperty("FontSize", short(14)));
        EXPECT_EQ(stream, before); // nothing written before OK
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog detaches the copy when it goes.
    EXPECT_TRUE(server.clients.empty());

    ASSERT_EQ(stream.size(), QVXGXCtrl::ZoomStreamSize);
    // Loading the stream here brings the zoomed state to the opening control: the font size goes
    // from 12 to 14, while Y1, which the copy did not change, is still 3190.
    ASSERT_TRUE(opening->LoadZoomStream(stream));
    EXPECT_EQ(opening->GetY2Variable(), 0);
    EXPECT_EQ(opening->GetFontSize(), 14);
    EXPECT_EQ(opening->GetY1Variable(), VO2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(GXZoomDlgTest, CancelLeavesTheOpeningControlAsItWas)
{
    const QByteArray before = stream;
    QVXGXZoomDlg dialog(stream, nullptr);
    // Gives Cancel a change to throw away; without it the comparison would prove nothing.
    dialog.ZoomedControl()->SetFontSize(20);
    dialog.CancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stream, before);
}

TEST_F(GXZoomDlgTest, WithoutAServerTheCopyOpensUnattached)
{
    QVXGXZoomDlg dialog(stream, nullptr);
    EXPECT_FALSE(dialog.ZoomedControl()->GetCalcObjectAttached());
    EXPECT_EQ(dialog.ZoomedControl()->GetY2Variable(), VCO2);
    // A missing server is an accepted case and must not raise an assertion.
    EXPECT_TRUE(reports.empty());
    dialog.show();
    GXSaveScreen(dialog, "QVXGXZoomDlg-no-server");
}

TEST_F(GXZoomDlgTest, TheCopyFillsTheDialogRightOfTheButtons)
{
    QVXGXZoomDlg dialog(stream, &server);
    // Shown before resizing, because Qt holds back resize events from a hidden widget and the copy
    // would not be laid out again.
    dialog.show();
    // The sizes grow and then shrink, so the copy has to follow in both directions.
    for (const QSize& size : {QSize(640, 400), QSize(1100, 700), QSize(900, 560)})
    {
        dialog.resize(size);
        const QRect area = dialog.ZoomedControl()->geometry();
        EXPECT_EQ(area.left(), dialog.OkButton()->width() + QVXGXZoomDlg::ButtonColumnGap);
        EXPECT_EQ(area.top(), 0);
        // QRect::right() is the last column inside the rectangle: 639 for a dialog 640 pixels
        // wide.
        EXPECT_EQ(area.right(), dialog.width() - 1);
        EXPECT_EQ(area.height(), dialog.height());
    }
    GXSaveScreen(dialog, "QVXGXZoomDlg");
}

TEST_F(GXZoomDlgTest, AStreamThatCannotBeReadIsReportedAndNeverLost)
{
    QByteArray damaged = stream;
    // XOR with a value other than zero changes the byte whatever it held before.
    damaged[10] = char(damaged[10] ^ 0x5A);
    // Taken after the damage, since Cancel has to keep even unreadable bytes exactly as they were.
    const QByteArray before = damaged;
    {
        QVXGXZoomDlg dialog(damaged, nullptr);
        ASSERT_EQ(reports.size(), 1u);
        dialog.CancelButton()->click();
    }
    EXPECT_EQ(damaged, before);

    // OK writes a sound stream of what the user saw.
    QVXGXZoomDlg dialog(damaged, nullptr);
    dialog.OkButton()->click();
    EXPECT_TRUE(opening->LoadZoomStream(damaged));
}

TEST_F(GXZoomDlgTest, ADoubleClickOpensTheZoomOnlyOutsideIt)
{
    // Other tests replace the hook; the library installs this one.
    QVXGXZoomDlg::Install();
    opening->resize(400, 300);
    opening->AttachCalcObject(&server);
    // Differs from the 16 set inside the zoom, so the final check can only pass if the change came
    // back.
    opening->SetFontSize(9);

    // The zoom runs modally: from inside its loop, double-click the copy,
    // change it and close the zoom with OK.
    bool zoomSeen = false;
    bool nestedZoom = false;
    // Queued before the double click is sent, as sendEvent does not return while the zoom is open.
    // The dialog's own event loop then runs this.
    QTimer::singleShot(0,
                       [&]
                       {
                           auto* dialog = qobject_cast<QVXGXZoomDlg*>(QApplication::activeModalWidget());
                           ASSERT_NE(dialog, nullptr);
                           zoomSeen = true;
                           QVXGXCtrl* copy = dialog->ZoomedControl();
                           // A zoom opened from the copy would be closed here and noted.
                           QTimer::singleShot(0, dialog,
                                              [&nestedZoom, dialog]
                                              {
                                                  // If the copy did open a zoom, its modal loop would
                                                  // run this timer. Rejecting that dialog ends the
                                                  // loop, which would otherwise keep the test waiting
                                                  // for good.
                                                  auto* active = qobject_cast<QDialog*>(
                                                      QApplication::activeModalWidget());
                                                  if (active != nullptr && active != dialog)
                                                  {
                                                      nestedZoom = true;
                                                      active->reject();
                                                  }
                                              });
                           QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(50, 50),
                                                   copy->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier);
                           // Delivered at once, so a nested zoom would open here, before the font
                           // size is changed.
                           QApplication::sendEvent(copy, &doubleClick);
                           copy->SetFontSize(16);
                           dialog->OkButton()->click();
                       });
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(200, 150),
                            opening->mapToGlobal(QPointF(200, 150)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // Returns after the zoom has closed, so the checks below see the final state.
    QApplication::sendEvent(opening.get(), &doubleClick);

    EXPECT_TRUE(zoomSeen);
    EXPECT_FALSE(nestedZoom);
    EXPECT_EQ(opening->GetFontSize(), 16);
    // The copy has zooming switched off, and that must not come back with the rest of its state.
    EXPECT_TRUE(opening->GetEnableZoom());
    EXPECT_EQ(opening->size(), QSize(400, 300));
}
