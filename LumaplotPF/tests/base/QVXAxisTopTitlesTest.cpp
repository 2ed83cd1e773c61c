/*
 * Checks that the volume and pressure titles above the axes stay inside their montage cells for
 * three kinds of control. A shared template fixture measures the titles recorded by the last
 * painting against the cell rectangles the control's model holds. Each test adds efforts, draws,
 * then paints once with the header and once without, since the header takes room from the plot
 * below it.
 */
#include "QVXDynamicCtrl.h"
#include "QVXMIPMEPCtrl.h"
#include "QVXP100Ctrl.h"

#include "QVXControlTestFixture.h"
#include "compliance/DynamicSyntheticEfforts.h"
#include "mipmep/MIPMEPSyntheticEfforts.h"
#include "p100/P100SyntheticEfforts.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace
{
// The coloured titles at the tops of the two axes of every montage cell
// lie wholly inside that cell, with the cell's header shown or not.
template <class Control> class AxisTopTitles : public QVXControlTest<Control>
{
protected:
    void ExpectTitlesInsideTheirCells(const std::vector<QRect>& cells)
    {
        int titles = 0;
        for (const QVXRecordedCommand& text : this->device->Texts())
        {
            if (text.text != QStringLiteral("Volume (L)") && text.text != QStringLiteral("Pressure (cmH2O)"))
                continue;
            ++titles;
            QFontMetricsF metrics(text.font);
            // The recorded position is the text's baseline, so the box starts one ascent higher:
            // baseline 100 with ascent 12 gives a top of 88.
            const QRectF box(text.position.x(), text.position.y() - metrics.ascent(),
                             metrics.horizontalAdvance(text.text), metrics.height());
            bool inside = false;
            // Half a pixel of slack allows for fractional text positions against whole-pixel
            // cells. A title may lie in any one cell, but must fit there entirely.
            for (const QRect& cell : cells)
                inside |= QRectF(cell).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box);
            EXPECT_TRUE(inside) << text.text.toStdString() << " at " << box.x() << ", " << box.y();
        }
        // Two titles per cell; a title left out would otherwise go unnoticed. The count covers
        // everything the device holds, so each Paint has to start a new recording.
        EXPECT_EQ(titles, 2 * int(cells.size()));
    }
};

using MIPMEPTitles = AxisTopTitles<QVXMIPMEPCtrl>;
using P100Titles = AxisTopTitles<QVXP100Ctrl>;
using DynamicTitles = AxisTopTitles<QVXDynamicCtrl>;

TEST_F(MIPMEPTitles, LieInsideTheirCells)
{
    for (int minute : {0, 2, 4})
    {
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    control.SetShowAxisTitles(true);
    control.Draw();
    for (bool header : {true, false})
    {
        control.SetShowTitle(header);
        Paint(1200, 800);
        // The rectangles are read after Paint, so that they belong to the picture just recorded.
        ExpectTitlesInsideTheirCells(control.MipMep().subgraphRects);
    }
}

TEST_F(P100Titles, LieInsideTheirCells)
{
    for (int minute : {0, 5})
    {
        QVXP100Effort effort = P100Synthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, minute);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    control.SetShowAxisTitles(true);
    control.Draw();
    for (bool header : {true, false})
    {
        control.SetShowTitle(header);
        Paint(1200, 400);
        ExpectTitlesInsideTheirCells(control.P100().subgraphRects);
    }
}
TEST_F(DynamicTitles, LieInsideTheirCells)
{
    for (int minute : {0, 5, 10})
    {
        QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, minute);
        ASSERT_GE(control.AddEffort2(&effort), 0);
    }
    // Axis titles are not switched on here as in the other tests, so the count also relies on this
    // control showing them unasked.
    control.Draw();
    for (bool header : {true, false})
    {
        control.SetShowTitle(header);
        Paint(1200, 500);
        ExpectTitlesInsideTheirCells(control.Dynamic().subgraphRects);
    }
}
} // namespace
