#pragma once

#include "pages/QVXPagesTestSupport.h"
#include "QVXUIHooks.h"

#include <QDir>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

// The variables a gas-exchange control offers its axis pages in these tests:
// the first entry ("None") only the Y axes offer.
//   name    number  min  max  step  decimals
//   None    0       0    1    1     0
//   Time    3021    0    30   1     1
//   VO2     1       0    5    0.25  3
//   HR      2       0    220  20    0
//   VE      3       0    10   3     1   (3 does not divide 10)
//   Work    4       0    50   10    0
inline QVXFakeProperties GXControlProperties()
{
    // The Variable lists run in parallel, with "$" closing each entry: the third entry of each
    // makes VO2 number 1, 0 to 5 in steps of 0.25 with 3 decimals. XVariable and Y1Variable to
    // Y4Variable hold that number and not a position, so XVariable 1 is VO2, not Time.
    return QVXFakeProperties{
        {"VariableNameList", QString("None$Time$VO2$HR$VE$Work$")},
        {"VariableNumberList", QString("0$3021$1$2$3$4$")},
        {"VariableMinimumList", QString("0$0$0$0$0$0$")},
        {"VariableMaximumList", QString("1$30$5$220$10$50$")},
        {"VariableStepList", QString("1$1$0.25$20$3$10$")},
        {"VariableDecimalsList", QString("0$1$3$0$1$0$")},
        {"Mode", short(0)},
        {"ConnectPoints", true},
        {"PointSymbolFrequency", short(5)},
        {"BackgroundColor", int(0xFFFFFF)},
        {"MaintainAxisAspectRatio", false},
        {"FontSize", short(8)},
        {"ShowAveragingType", true},
        {"OmitExcludedData", false},
        {"ShowICVCMVV", false},
        {"ShowHRSpiroBars", false},
        {"ShowVESpiroBars", false},
        {"ShowRERLines", false},
        {"ShowJonesHRPredLines", false},
        {"ShowJonesVEPredLine", false},
        {"ShowMinVEVO2Line", false},
        {"XVariable", int(1)},
        {"XColor", int(0)},
        {"XManualMin", 0.5},
        {"XManualMax", 4.0},
        {"XDecimals", short(2)},
        {"XTickDensity", short(2)},
        {"XShowPredMax", false},
        {"XPredRangeLowerBound", short(80)},
        {"XPredRangeUpperBound", short(120)},
        {"XMinType", short(0)},
        {"XMaxType", short(0)},
        {"XMarkAT", false},
        {"XMarkRER1", false},
        {"XMarkExerciseStart", false},
        {"XMarkRecoveryStart", false},
        {"XMarkWorkStart", false},
        {"XMarkMaxWork", false},
        {"XMarkMaxVO2", false},
        {"XMarkEvents", false},
        {"XMarkRC", false},
        {"Y1Variable", int(2)},
        {"Y2Variable", int(4)},
        {"Y3Variable", int(0)},
        {"Y4Variable", int(1)},
        {"Y1Color", int(0x0000FF)},
        {"Y2Color", int(0x00FF00)},
        {"Y3Color", int(0xFF0000)},
        {"Y4Color", int(0)},
        {"Y1ManualMin", 0.0},
        {"Y1ManualMax", 200.0},
        {"Y2ManualMin", 10.0},
        {"Y2ManualMax", 20.0},
        {"Y3ManualMin", 0.0},
        {"Y3ManualMax", 1.0},
        {"Y4ManualMin", 0.0},
        {"Y4ManualMax", 5.0},
        {"Y1Decimals", short(0)},
        {"Y2Decimals", short(0)},
        {"Y3Decimals", short(0)},
        {"Y4Decimals", short(2)},
        {"Y1TickDensity", short(2)},
        {"Y2TickDensity", short(2)},
        {"Y3TickDensity", short(2)},
        {"Y4TickDensity", short(2)},
        {"Y1ShowPredMax", false},
        {"Y2ShowPredMax", false},
        {"Y3ShowPredMax", false},
        {"Y4ShowPredMax", false},
        {"Y1PredRangeLowerBound", short(80)},
        {"Y1PredRangeUpperBound", short(120)},
        {"Y2PredRangeLowerBound", short(80)},
        {"Y2PredRangeUpperBound", short(120)},
        {"Y3PredRangeLowerBound", short(80)},
        {"Y3PredRangeUpperBound", short(120)},
        {"Y4PredRangeLowerBound", short(80)},
        {"Y4PredRangeUpperBound", short(120)},
        {"Y1MinType", short(0)},
        {"Y1MaxType", short(0)},
        {"Y2MinType", short(1)},
        {"Y2MaxType", short(1)},
        {"Y3MinType", short(0)},
        {"Y3MaxType", short(0)},
        {"Y4MinType", short(0)},
        {"Y4MaxType", short(0)},
        {"Y1PointSymbol", int(13)},
        {"Y2PointSymbol", int(3)},
        {"Y3PointSymbol", int(4)},
        {"Y4PointSymbol", int(5)},
        {"AverageType", short(0)},
        {"AverageX", short(30)},
        {"AverageY", short(60)},
    };
}

// Captures the message boxes a page shows; answers OK.
class GXMessageCapture
{
public:
    // The hook keeps a pointer to this object, so the object must stay where it was built until
    // the destructor has run.
    GXMessageCapture()
    {
        // Only messageBox is filled in; the other members of the new set keep their defaults and
        // are not copied from the set installed before.
        QVXUIHooks hooks;
        hooks.messageBox = [this](const QVXMessageRequest& request)
        {
            texts.push_back(request.text);
            return QVX_IDOK;
        };
        m_previous = QVXSetUIHooks(hooks);
    }
    // Nested captures must end in reverse order, or an older set would come back whose hook points
    // to a dead object.
    ~GXMessageCapture() { QVXSetUIHooks(m_previous); }

    // Texts stay in the order shown and repeats are kept, so the size tells how often a page
    // reported something.
    std::vector<std::string> texts;

private:
    QVXUIHooks m_previous;
};

// Saves a picture of a page or dialog as <name>.png in the screens folder,
// when the test run names one.
inline void GXSaveScreen(QWidget& widget, const std::string& name)
{
    const char* folder = std::getenv("QVX_SCREENS_DIR");
    // An unset and an empty variable count alike, so an ordinary run writes no files.
    if (folder == nullptr || *folder == '\0')
        return;
    const QString pictures = QString::fromUtf8(folder) + "/lumaplot-gx-pages";
    // Saving a picture does not create folders, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(pictures);
    // The widget is rendered directly and need not be visible on a screen.
    widget.grab().save(pictures + "/" + QString::fromStdString(name) + ".png");
}
