/*
 * Tests the properties of the gas-exchange control: the rules its setters keep, the property image
 * that stores a layout, the read-only variable lists and the stream behind the zoom. The storage
 * tests share one pattern: change values, save, load into another control and compare, with signal
 * spies showing that loading stays silent. Two tests leave the fixture and run a check over the
 * controls that the factory creates. The zoom dialog hook is static and so shared by all controls,
 * which is why the test that sets it also empties it.
 */
#include "GXControlFixture.h"

#include "QVXGraphFactory.h"
#include "QVXPictureRecord.h"
#include "QVXPropertyImage.h"
#include "QVXSamplePictureCheck.h"

namespace
{
using GXProperties = GXControlFixture;

// In mode 4 the setter is ignored and X stays on minutes. The same call in mode 1 takes effect,
// which shows that the mode and not the variable was the reason.
TEST_F(GXProperties, EditingModesHoldTheTimeAxis)
{
    control->SetMode(4);
    control->SetXVariable(VO2);
    EXPECT_EQ(control->GetXVariable(), minutes);
    control->SetMode(1);
    control->SetXVariable(VO2);
    EXPECT_EQ(control->GetXVariable(), VO2);
}

// X and Y1 take the two places, so Y2 is refused. Turning Y1 off frees a place that Y2 then gets;
// turning X off lets Y1 back in, and with Y1 and Y2 on, Y3 is refused. A refused setter leaves its
// property false.
TEST_F(GXProperties, AtMostTwoAxesShowTheirPredictedMaximum)
{
    control->SetXShowPredMax(true);
    control->SetY1ShowPredMax(true);
    control->SetY2ShowPredMax(true);
    EXPECT_FALSE(control->GetY2ShowPredMax());
    control->SetY1ShowPredMax(false);
    EXPECT_FALSE(control->GetY1ShowPredMax());
    control->SetY2ShowPredMax(true);
    EXPECT_TRUE(control->GetY2ShowPredMax());
    control->SetXShowPredMax(false);
    control->SetY1ShowPredMax(true);
    control->SetY3ShowPredMax(true);
    EXPECT_TRUE(control->GetY3ShowPredMax() == false);
}

TEST_F(GXProperties, AveragingChangesAreAnnouncedOnlyWhileAttached)
{
    QSignalSpy announced(control.get(), &QVXGXCtrl::AverageChanged);
    control->SetAverageX(7);
    control->SetAverageType(4);
    ASSERT_EQ(announced.size(), 2);
    // The signal carries the whole averaging state, so the second announcement, made for the type,
    // repeats the 7 set just before.
    EXPECT_EQ(announced.last(), (QList<QVariant>{short(4), short(7), short(180)}));

    // Counted after both setters, so the rise shows that the drawing pass computes with the new
    // averaging.
    const int computations = server.computations;
    Draw();
    EXPECT_EQ(server.lastAverageType, 4);
    EXPECT_GT(server.computations, computations);

    // Without a server the value is still kept; only the announcement is left out.
    QVXGXCtrl detached;
    QSignalSpy silent(&detached, &QVXGXCtrl::AverageChanged);
    detached.SetAverageType(2);
    EXPECT_EQ(silent.size(), 0);
    EXPECT_EQ(detached.GetAverageType(), 2);
}

TEST_F(GXProperties, PropertyImageRestoresEveryPersistedProperty)
{
    // A value different from the default for each kind, set through the setters.
    control->SetY3Variable(3068);
    control->SetY4Color(0x123456);
    control->SetXManualMax(17.5);
    control->SetY2Decimals(2);
    control->SetY1PredRangeUpperBound(120);
    control->SetXMarkAT(true);
    control->SetPointSymbolFrequency(4);
    control->SetXMaxType(2);
    control->SetY4MinType(0);
    control->SetFontSize(12);
    control->SetY2CurveFit(3);
    control->SetXMarkRC(true);
    control->SetShowMinVEVO2Line(true);
    control->SetY3PointSymbol(7);
    control->SetShowAveragingType(false);
    control->SetOmitExcludedData(false);
    control->SetY4CurveFitWindow(6);
    QByteArray image;
    ASSERT_TRUE(control->ExchangeProperties(image, true));
    ASSERT_EQ(image.size(), QVXPropertyImage::Size);

    QVXGXCtrl restored;
    ASSERT_TRUE(restored.ExchangeProperties(image, false));
    // Walks the property table rather than the setters above, so properties left at their defaults
    // are compared too. Those not marked as persisted are skipped, as the image is not meant to
    // restore them.
    for (const QVXPropertyInfo& info : QVXGXCtrl::Table().Properties())
    {
        if (!info.persisted)
            continue;
        EXPECT_EQ(info.read(restored.GX()), info.read(control->GX())) << info.name.toStdString();
    }
}

// A graph of a test, attached and averaged, loading the image it just gave:
// nothing is drawn anew or announced.
TEST_F(GXProperties, LoadingItsOwnImageKeepsThePictureAndAnnouncesNothing)
{
    control->SetAverageType(4);
    control->SetAverageX(7);
    control->SetXMarkAT(true);
    // Draws first, so that the new averaging is already in the picture that the check starts from.
    Draw();
    QVXExpectOwnImageChangesNothing(*control, "attached gas-exchange graph");
}

// A kept image with other averaging takes effect without the announcement
// that the operator's own change makes.
TEST_F(GXProperties, LoadingAnotherAveragingAnnouncesNothing)
{
    QVXGXCtrl other;
    other.SetAverageType(4);
    other.SetAverageX(7);
    QByteArray image;
    ASSERT_TRUE(other.ExchangeProperties(image, true));
    // The spy watches the attached control, where a setter call with the same values would be
    // announced.
    QSignalSpy announced(control.get(), &QVXGXCtrl::AverageChanged);
    ASSERT_TRUE(control->ExchangeProperties(image, false));
    EXPECT_EQ(announced.size(), 0);
    EXPECT_EQ(control->GetAverageType(), 4);
    EXPECT_EQ(control->GetAverageX(), 7);
}

// Runs the check on a new control of every class of this module (the
// pulmonary controls have their own suite); gives how many it checked.
template <typename Check>
int ForEveryGXControl(Check check)
{
    // The tests that call this do not use the fixture, so the application object has to be
    // provided here, before the factory creates a widget.
    LumaplotTestApp();
    int checked = 0;
    for (const QString& className : QVXGraphFactory::ClassNames())
    {
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
        if (control == nullptr)
        {
            // A class that cannot be created fails the test, but the loop goes on so that the
            // remaining classes are still checked.
            ADD_FAILURE() << className.toStdString();
            continue;
        }
        // The test goes by class name through Qt's meta-object and also accepts derived classes,
        // so the slot control's header is not needed.
        if (!control->inherits("QVXGXCtrl") && !control->inherits("QVXGXSlotControl"))
            continue;
        check(className, *control);
        ++checked;
    }
    return checked;
}

// Every control of this module, as it first shows (sample data or empty).
TEST(GXPropertyImage, EveryControlLoadingItsOwnImageKeepsItsPictureAndSignalsNothing)
{
    const int checked = ForEveryGXControl([](const QString& className, QVXGraphControl& control)
                                          { QVXExpectOwnImageChangesNothing(control, className.toStdString()); });
    // Without this count a filter that let no control through would pass with nothing checked.
    EXPECT_EQ(checked, 3);
}

// Every control of this module, new, loading a kept layout that differs
// from its own in one value.
TEST(GXPropertyImage, ANewControlLoadingAnyChangedKeptValueStillSaysItShowsSampleData)
{
    // The control created by the loop serves only to select the class; the check is handed the
    // name alone.
    const int checked = ForEveryGXControl([](const QString& className, QVXGraphControl&)
                                          { QVXExpectEveryKeptValueKeepsTheSample(className); });
    EXPECT_EQ(checked, 3);
}

TEST_F(GXProperties, OldImagesGiveTheLaterPropertiesTheirDefaults)
{
    control->SetXMarkRC(true);
    control->SetY1PointSymbol(5);
    control->SetShowAveragingType(false);
    control->SetOmitExcludedData(false);
    // Rebuilds the table as of version 1.2 by copying only the properties that existed by then. An
    // image saved with it lacks the later ones, whatever values they have in the control.
    QVXPropertyTable older(QStringLiteral("GX"), QVXPropertyTable::MakeVersion(1, 2));
    for (const QVXPropertyInfo& info : QVXGXCtrl::Table().Properties())
        if (info.sinceVersion <= QVXPropertyTable::MakeVersion(1, 2))
            older.Append(info);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, control->GX(), image), QVXPropertyImage::Result::Done);

    QVXGXCtrl restored;
    // Set away from the defaults beforehand, so the expectations below hold only if loading resets
    // a property that the image lacks.
    restored.SetXMarkRC(true);
    restored.SetOmitExcludedData(false);
    ASSERT_TRUE(restored.ExchangeProperties(image, false));
    EXPECT_FALSE(restored.GetXMarkRC());
    // The 5 given to Y1 above is not in the image, so the defaults 2, 3, 9 and 10 come back.
    EXPECT_EQ((std::vector<int>{restored.GetY1PointSymbol(), restored.GetY2PointSymbol(),
                                restored.GetY3PointSymbol(), restored.GetY4PointSymbol()}),
              (std::vector<int>{2, 3, 9, 10}));
    EXPECT_TRUE(restored.GetShowAveragingType());
    EXPECT_TRUE(restored.GetOmitExcludedData());
}

TEST_F(GXProperties, VariableListsNameUnitsAndAreEmptyBeforeAttaching)
{
    QVXGXCtrl detached;
    EXPECT_TRUE(detached.GetVariableNameList().isEmpty());
    EXPECT_TRUE(detached.GetVariableNumberList().isEmpty());

    const QString names = control->GetVariableNameList();
    // Equal positions in the lists describe the same variable: the third item is time in seconds,
    // with number 3022 and a step of 60. The first item, numbered 0, stands for no variable.
    EXPECT_TRUE(names.startsWith(QStringLiteral("<none>$Time  (min)$Time  (s)$VO2  (L/min)$")))
        << names.toStdString();
    // The "$" on both sides makes this match a whole item and not a part of a longer name.
    EXPECT_TRUE(names.contains(QStringLiteral("$RER$"))) << "a variable without a unit has no parentheses";
    EXPECT_TRUE(control->GetVariableNumberList().startsWith(QStringLiteral("0$3021$3022$3190$")));
    EXPECT_TRUE(control->GetVariableStepList().startsWith(QStringLiteral("1.000000$1.000000$60.000000$")));
    // Read-only: writes are ignored.
    control->SetVariableNameList(QStringLiteral("x"));
    EXPECT_EQ(control->GetVariableNameList(), names);
}

TEST_F(GXProperties, ZoomStreamRoundTripsAndBadStreamsAreRefused)
{
    control->SetY1Color(0x0000FF);
    control->SetXMarkAT(true);
    const QByteArray stream = control->SaveZoomStream();
    ASSERT_EQ(stream.size(), QVXGXCtrl::ZoomStreamSize);

    QVXGXCtrl zoomed;
    ASSERT_TRUE(zoomed.LoadZoomStream(stream));
    EXPECT_EQ(zoomed.GetY1Color(), 0x0000FFu);
    EXPECT_TRUE(zoomed.GetXMarkAT());
    EXPECT_EQ(zoomed.GetY1Variable(), VO2);

    // One flipped bit inside a stream of the right length must be enough for a refusal.
    QByteArray damaged = stream;
    damaged[20] = char(damaged[20] ^ 0x40);
    QByteArray trailing = stream;
    trailing[QVXGXCtrl::ZoomStreamSize - 1] = 1;
    // In order: too short, one byte too long, one bit changed, a last byte of 1, and nothing but
    // zeros at the right length.
    const QByteArray bad[] = {stream.left(500), stream + QByteArray(1, '\0'), damaged, trailing,
                              QByteArray(QVXGXCtrl::ZoomStreamSize, '\0')};
    for (const QByteArray& refused : bad)
    {
        // A fresh control for each stream, in a colour other than the 0x0000FF that was saved, so
        // that even a partly applied stream would show.
        QVXGXCtrl other;
        other.SetY1Color(0x00FF00);
        EXPECT_FALSE(other.LoadZoomStream(refused));
        EXPECT_EQ(other.GetY1Color(), 0x00FF00u) << "a refused stream changes nothing";
    }
}

TEST_F(GXProperties, ZoomRunsTheDialogOnTheStreamAndTakesItsChangesOnOK)
{
    QByteArray seen;
    QVXGXCtrl::SetZoomDialog(
        [&seen](QByteArray& stream, IQVXExCalc*, QWidget*)
        {
            seen = stream;
            QVXGXCtrl zoomed;
            zoomed.LoadZoomStream(stream);
            zoomed.SetY2Color(0xABCDEF);
            stream = zoomed.SaveZoomStream();
            return true;
        });
    QTest::mouseDClick(control.get(), Qt::LeftButton, {}, At(0.5));
    EXPECT_EQ(seen.size(), QVXGXCtrl::ZoomStreamSize);
    EXPECT_EQ(control->GetY2Color(), 0xABCDEFu);

    // This dialog returns false, as after Cancel. With the zoom switched off, the double click
    // reaches the host as a DblClick signal.
    QVXGXCtrl::SetZoomDialog([](QByteArray&, IQVXExCalc*, QWidget*) { return false; });
    control->SetEnableZoom(false);
    // Created after the first double click, so it counts the second one alone.
    QSignalSpy doubleClicks(control.get(), &QVXGXCtrl::DblClick);
    QTest::mouseDClick(control.get(), Qt::LeftButton, {}, At(0.5));
    EXPECT_EQ(doubleClicks.size(), 1);
    // The hook outlives the control and the test; emptying it keeps later tests from running this
    // dialog.
    QVXGXCtrl::SetZoomDialog({});
}
} // namespace
