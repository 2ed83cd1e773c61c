/*
 * Checks the tables behind the flow channels: the built-in square-root shape, number files read
 * into an array, the response curves by hardware type, and the ratios of a set of gas mixes, along
 * with the channel that counts time. Single rows are compared exactly, so a changed table entry
 * shows up at its row. Filling a model and looking up a value are checked as well, because that is
 * how the tables are used.
 */
#include "QVXChanModel.h"
#include "QVXDoubleArray.h"
#include "QVXFlowCorrSet.h"
#include "QVXFlowTableModel.h"
#include "QVXSqrtTable.h"
#include "QVXTimeChannel.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

TEST(QVXFlowTablesTest, BuiltInFlowShapeKeepsItsKnownRowsAndFillsAModel)
{
    QVXSqrtTable table;
    ASSERT_EQ(table.GetSize(), 1025);
    EXPECT_EQ(table.Get(0), 1.0);
    EXPECT_EQ(table.Get(405), 1.0);
    EXPECT_EQ(table.Get(406), 0.999988889);
    EXPECT_EQ(table.Get(511), 0.5978);
    EXPECT_EQ(table.Get(512), 0.6);
    EXPECT_EQ(table.Get(560), 0.996955556);
    EXPECT_EQ(table.Get(622), 1.0);
    // The shape dips toward the middle, around zero volts, so a row nearer to it holds less.
    EXPECT_LT(table.Get(480), table.Get(470));

    QVXChanModel model;
    table.FillChanModel(model);
    ASSERT_EQ(model.GetSize(), 1025);
    EXPECT_EQ(model.GetPointX(0), -10.0);
    EXPECT_EQ(model.GetPointY(0), -10.0);
    EXPECT_EQ(model.GetPointX(512), 0.0);
    // The table holds 0.6 in this row, but at zero volts the point is the origin whatever the
    // gain.
    EXPECT_EQ(model.GetPointY(512), 0.0);
}

TEST(QVXFlowTablesTest, ADoubleFileHoldsExactlyTheLinesRead)
{
    QVXTestFolder folder;
    std::string path = folder.File("table.cfg");
    {
        std::ofstream out(path);
        out << "0.5\nnot a number\n1.25\n";
    }
    QVXDoubleArray values;
    ASSERT_TRUE(values.LoadFile(path, 1025));
    std::vector<double> read;
    values.CopyTo(read);
    // A line that is not a number becomes 0.0 and keeps its place; dropping it would move every
    // later row up by one.
    EXPECT_EQ(read, (std::vector<double>{0.5, 0.0, 1.25}));
    // The second load replaces the first three values instead of adding to them, and stops at the
    // limit before the third line.
    ASSERT_TRUE(values.LoadFile(path, 2));
    EXPECT_EQ(values.GetSize(), 2);
    EXPECT_FALSE(values.LoadFile(folder.File("missing.cfg"), 10));
}

TEST(QVXFlowTablesTest, BuiltInResponseCurveByHardwareType)
{
    QVXFlowTableModel type49(49);
    ASSERT_EQ(type49.GetSize(), 321);
    EXPECT_EQ(type49.GetPointX(200), 10.0);
    EXPECT_EQ(type49.GetPointY(200), 1.145);
    EXPECT_EQ(type49.GetPointY(320), 1.505);
    QVXFlowTableModel type33(33);
    EXPECT_EQ(type33.GetPointY(1), 0.006157009);
    QVXFlowTableModel type20(20);
    // This type has a straight line, each value equal to its input, so a lookup hands back what it
    // is given.
    for (int row : {0, 7, 200, 320})
        EXPECT_EQ(type20.GetPointY(row), type20.GetPointX(row));
    EXPECT_DOUBLE_EQ(type49.YFromX(10.0), 1.145);
    EXPECT_DOUBLE_EQ(type20.YFromX(3.33), 3.33);
    // Every curve rises from row to row.
    for (int type : {33, 43, 32, 49})
    {
        // Strictly greater, so a repeated row fails as well as one that dips.
        QVXFlowTableModel model(type);
        for (int row = 1; row < model.GetSize(); ++row)
            EXPECT_GT(model.GetPointY(row), model.GetPointY(row - 1)) << type << " row " << row;
    }
}

TEST(QVXFlowTablesTest, CorrectionSetRatios)
{
    QVXFlowCorrSet set;
    EXPECT_EQ(set.GetRatio(false), 1.0);
    EXPECT_EQ(set.GetRatio(true), 1.0);
    // Without the third mix both compared mixes equal the reference.
    set.Configure(23.0, 740.0, 26.0, false, 30.0, 23.0, 26.0);
    EXPECT_DOUBLE_EQ(set.GetRatio(false), 1.0);
    EXPECT_DOUBLE_EQ(set.GetRatio(true), 1.0);
    // Mix 2 stays room air at the common conditions, in mode 0: its text is
    // the reference's.
    const std::string text = set.FormatText();
    // The text has three lines and no newline at its end; two newlines are enough to cut out the
    // first and the last.
    const size_t first = text.find('\n'), second = text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(0, first), text.substr(second + 1));
    EXPECT_EQ(text.substr(0, 2), "  ");
    EXPECT_EQ(text.back() == '\n', false);
    // Saturated expired gas at 30 degrees reads otherwise.
    set.Configure(23.0, 740.0, 26.0, true, 30.0, 23.0, 26.0);
    EXPECT_NE(set.GetRatio(true), 1.0);
}

TEST(QVXTimeChannel, CountsSamplesInSecondsWithFourDecimals)
{
    QVXTimeChannel time;
    time.SetSampleFrequency(100);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i)
    {
        time.SetUpdated(false);
        EXPECT_TRUE(time.UpdateFromSources());
        shown.push_back(time.FormatValue());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"    0.0000,", "    0.0100,", "    0.0200,"}));
    // Without the reset the next sample would read 0.03.
    time.Reset();
    time.SetUpdated(false);
    time.UpdateFromSources();
    EXPECT_EQ(time.GetValue(), 0.0) << "a reset starts again";
}
