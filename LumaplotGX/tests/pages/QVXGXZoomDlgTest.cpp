#include "GXPagesTestSupport.h"
#include "QVXAssert.h"
#include "QVXGXZoomDlg.h"
#include "QVXGraphControl.h"
#include "QVXGraphControlPropertyAccess.h"
#include "fvc/FVCStubExCalc.h"

#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
// A gas-exchange control's stand-in: a few of its persisted properties and
// its zoom switch, drawn as a plain panel.
class ZoomTestModel : public QVXGraphModel
{
public:
    int xVariable = 1;
    uint32_t y1Color = 0;
    short fontSize = 8;
    bool enableZoom = true;
};

class ZoomTestRenderer : public QVXGraphRenderer
{
public:
    void Draw(QPainter& painter, const QRectF& bounds, const QVXRenderTarget&) override
    {
        painter.fillRect(bounds, Qt::white);
        painter.drawRect(bounds.adjusted(4, 4, -5, -5));
    }
};

class ZoomTestControl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(int XVariable READ GetXVariable WRITE SetXVariable)
    Q_PROPERTY(int Y1Color READ GetY1Color WRITE SetY1Color)
    Q_PROPERTY(short FontSize READ GetFontSize WRITE SetFontSize)
    Q_PROPERTY(bool EnableZoom READ GetEnableZoom WRITE SetEnableZoom)

public:
    ZoomTestControl() { InitializeProperties(); }

    QVXGraphModel& Model() override { return m_model; }
    QVXGraphRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override
    {
        using M = ZoomTestModel;
        using T = QVXPropertyType;
        static const QVXPropertyTable table = []
        {
            QVXPropertyTable properties(QStringLiteral("QVXGXCtrl"), QVXPropertyTable::MakeVersion(1, 12));
            properties.Add<M>(QStringLiteral("XVariable"), T::Long, &M::xVariable, 1);
            properties.Add<M>(QStringLiteral("Y1Color"), T::Colour, &M::y1Color, uint32_t(0));
            properties.Add<M>(QStringLiteral("FontSize"), T::Short, &M::fontSize, short(8));
            properties.Add<M>(QStringLiteral("EnableZoom"), T::Bool, &M::enableZoom, true);
            properties.Add<M>(QStringLiteral("Enabled"), T::Bool, &M::enabled, true);
            return properties;
        }();
        return table;
    }

    int GetXVariable() const { return m_model.xVariable; }
    void SetXVariable(int variable) { m_model.xVariable = variable; }
    int GetY1Color() const { return int(m_model.y1Color); }
    void SetY1Color(int color) { m_model.y1Color = uint32_t(color); }
    short GetFontSize() const { return m_model.fontSize; }
    void SetFontSize(short size) { m_model.fontSize = size; }
    bool GetEnableZoom() const { return m_model.enableZoom; }
    void SetEnableZoom(bool enable) { m_model.enableZoom = enable; }

private:
    ZoomTestModel m_model;
    ZoomTestRenderer m_renderer;
};

// A server that takes clients and has no visit.
class ZoomStubServer : public FVCStubExCalc
{
public:
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override
    {
        ++added;
        return S_OK;
    }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override
    {
        ++removed;
        return S_OK;
    }
    HRESULT HasVisitData(int32_t* hasData) override
    {
        *hasData = 0;
        return S_OK;
    }
    int added = 0;
    int removed = 0;
};

class GXZoomDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsurePagesApplication();
        opening = std::make_unique<ZoomTestControl>();
        opening->SetXVariable(2);
        opening->SetFontSize(12);
        ASSERT_TRUE(opening->ExchangeProperties(state, true));
        m_previous = QVXSetAssertHandler([this](const std::string&, int, const std::string& message)
                                         { reports.push_back(message); });
    }
    void TearDown() override { QVXSetAssertHandler(m_previous); }

    std::unique_ptr<ZoomTestControl> Copy() { return std::make_unique<ZoomTestControl>(); }

    // The control that opens the zoom.
    std::unique_ptr<ZoomTestControl> opening;
    QByteArray state;
    std::vector<std::string> reports;

private:
    QVXAssertHandler m_previous;
};
} // namespace

TEST_F(GXZoomDlgTest, OkWritesTheZoomedStateBackForTheOpeningControl)
{
    const QByteArray before = state;
    ZoomStubServer server;
    {
        QVXGXZoomDlg dialog(state, &server, Copy());
        auto* copy = static_cast<ZoomTestControl*>(dialog.ZoomedControl());
        EXPECT_EQ(copy->GetXVariable(), 2);
        EXPECT_EQ(copy->GetFontSize(), 12);
        EXPECT_TRUE(copy->GetCalcObjectAttached());
        // No zoom from within the zoom.
        EXPECT_FALSE(copy->GetEnableZoom());

        QVXGraphControlPropertyAccess access(copy);
        ASSERT_TRUE(access.SetProperty("XVariable", 3021));
        ASSERT_TRUE(access.SetProperty("Y1Color", int(0x0000FF)));
        EXPECT_EQ(state, before); // nothing written before OK
        dialog.OkButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog detaches the copy when it goes.
    EXPECT_EQ(server.added, 1);
    EXPECT_EQ(server.removed, 1);

    ASSERT_EQ(state.size(), before.size());
    ASSERT_TRUE(opening->ExchangeProperties(state, false));
    EXPECT_EQ(opening->GetXVariable(), 3021);
    EXPECT_EQ(opening->GetY1Color(), 0x0000FF);
    EXPECT_EQ(opening->GetFontSize(), 12);
    EXPECT_TRUE(reports.empty());
}

TEST_F(GXZoomDlgTest, CancelLeavesTheOpeningControlAsItWas)
{
    const QByteArray before = state;
    QVXGXZoomDlg dialog(state, nullptr, Copy());
    auto* copy = static_cast<ZoomTestControl*>(dialog.ZoomedControl());
    copy->SetXVariable(5);
    dialog.CancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(state, before);
}

TEST_F(GXZoomDlgTest, WithoutAServerTheCopyOpensUnattached)
{
    QVXGXZoomDlg dialog(state, nullptr, Copy());
    ASSERT_NE(dialog.ZoomedControl(), nullptr);
    EXPECT_FALSE(dialog.ZoomedControl()->GetCalcObjectAttached());
    EXPECT_EQ(static_cast<ZoomTestControl*>(dialog.ZoomedControl())->GetXVariable(), 2);
    EXPECT_TRUE(reports.empty());
}

TEST_F(GXZoomDlgTest, TheCopyFillsTheDialogRightOfTheButtons)
{
    QVXGXZoomDlg dialog(state, nullptr, Copy());
    dialog.show();
    for (const QSize& size : {QSize(640, 400), QSize(1100, 700), QSize(300, 200)})
    {
        dialog.resize(size);
        const QRect area = dialog.ZoomedControl()->geometry();
        EXPECT_EQ(area.left(), dialog.OkButton()->width() + QVXGXZoomDlg::ButtonColumnGap);
        EXPECT_EQ(area.top(), 0);
        EXPECT_EQ(area.right(), dialog.width() - 1);
        EXPECT_EQ(area.height(), dialog.height());
    }
    dialog.resize(900, 560);
    GXSaveScreen(dialog, "QVXGXZoomDlg");
}

TEST_F(GXZoomDlgTest, AStateThatCannotBeReadIsReportedAndNeverLost)
{
    QByteArray damaged = state;
    damaged[10] = char(damaged[10] ^ 0x5A);
    const QByteArray before = damaged;
    {
        QVXGXZoomDlg dialog(damaged, nullptr, Copy());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(static_cast<ZoomTestControl*>(dialog.ZoomedControl())->GetXVariable(), 1);
        dialog.CancelButton()->click();
    }
    EXPECT_EQ(damaged, before);

    // OK writes a sound state of what the user saw.
    QVXGXZoomDlg dialog(damaged, nullptr, Copy());
    dialog.OkButton()->click();
    ASSERT_TRUE(opening->ExchangeProperties(damaged, false));
    EXPECT_EQ(opening->GetXVariable(), 1);
}

TEST_F(GXZoomDlgTest, WithoutAControlClassTheDialogOffersOnlyCancel)
{
    // Until the module registers its control, the factory makes none.
    QVXGXZoomDlg dialog(state, nullptr, nullptr);
    EXPECT_EQ(dialog.ZoomedControl(), nullptr);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    ASSERT_EQ(reports.size(), 1u);
    dialog.CancelButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

#include "QVXGXZoomDlgTest.moc"
