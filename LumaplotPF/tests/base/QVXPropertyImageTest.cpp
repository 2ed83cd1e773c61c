/*
 * Tests the property table of a control and the 500-byte image that its persisted properties are
 * saved to and loaded from. ExchangeProperties works in both directions: true writes the image,
 * false reads it, and a refused image leaves the control at its defaults with the reason in
 * LastExchangeResult. Foreign, older and forged images are made by calling QVXPropertyImage::Save
 * with a table or model altered for the purpose, so their checksums are valid. The last tests run
 * over the class names the factory knows and check pictures and setters there.
 */
#include "QVXPropertyImage.h"

#include "LumaplotTestApp.h"
#include "QVXGraphFactory.h"
#include "QVXNICOCtrl.h"
#include "QVXPictureRecord.h"
#include "QVXSamplePictureCheck.h"
#include "QVXTinyGraphControl.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// Moves the tiny control's persisted properties away from their defaults, partly through setters
// and partly straight in the model. A persisted property added to the control should be changed
// here too, or the round trip proves nothing about it. The highlight is left out because it is not
// persisted.
void ChangeEveryProperty(QVXTinyGraphControl& control)
{
    control.SetLineWidth(4);
    control.SetShowTitle(true);
    control.SetShowSubtitle(false);
    control.SetSampleSubgraphCount(6);
    control.SetTargetAspectRatio(1.33f);
    control.Tiny().maintainDataAspectRatio = false;
    control.Tiny().curveColour = 0x00A5FF;
    control.Tiny().scale = 2.5;
    // The dash lies outside Latin-1, so a caption saved in a narrow encoding would not come back
    // equal.
    control.SetCaption(QStringLiteral("Flow – volume"));
    control.SetEnabled(false);
    control.SetPostFilter(true);
    control.Tiny().newerOption = false;
}

// Reads the current values in table order, the same order Defaults uses, so the two vectors can be
// compared element by element.
std::vector<QVariant> Persisted(QVXTinyGraphControl& control)
{
    std::vector<QVariant> values;
    for (const QVXPropertyInfo& info : control.PropertyTable().Properties())
        if (info.persisted)
            values.push_back(info.read(control.Model()));
    return values;
}

// Takes the defaults from the table itself, so the tests that expect a reset state need no second
// list of values to keep in step.
std::vector<QVariant> Defaults(const QVXPropertyTable& table)
{
    std::vector<QVariant> values;
    for (const QVXPropertyInfo& info : table.Properties())
        if (info.persisted)
            values.push_back(info.defaultValue);
    return values;
}
} // namespace

TEST(QVXPropertyTableTest, LooksPropertiesUpByNameWhateverTheLetterCase)
{
    const QVXPropertyTable& table = QVXTinyGraphControl::Table();
    for (const char* name : {"LineWidth", "linewidth", "LINEWIDTH", "lInEwIdTh"})
    {
        SCOPED_TRACE(name);
        const QVXPropertyInfo* info = table.Find(QString::fromLatin1(name));
        ASSERT_NE(info, nullptr);
        // The entry found carries the table's own spelling, not the spelling that was asked for.
        EXPECT_EQ(info->name, "LineWidth");
        EXPECT_EQ(info->type, QVXPropertyType::Short);
        EXPECT_EQ(info->defaultValue.toInt(), 2);
        EXPECT_EQ(info->minimum.toInt(), 1);
        EXPECT_EQ(info->maximum.toInt(), 5);
        EXPECT_TRUE(info->persisted);
    }
    // One letter short of a real name finds nothing: a prefix is not a match.
    EXPECT_EQ(table.Find(u"LineWidt"), nullptr);
    EXPECT_EQ(table.Find(u""), nullptr);
    ASSERT_NE(table.Find(u"highlight"), nullptr);
    EXPECT_FALSE(table.Find(u"highlight")->persisted);
}

TEST(QVXPropertyTableTest, TableNamesReachTheQtPropertiesOfTheControl)
{
    LumaplotTestApp();
    QVXTinyGraphControl control;
    // The pages set through Qt's property system by the table's name.
    EXPECT_TRUE(control.setProperty("LineWidth", QVariant::fromValue(short(9))));
    // 9 lies above the maximum of 5 and gives the default 2; it is not clamped to 5. Qt still
    // reports the write as done, so only reading the value back shows the rule.
    EXPECT_EQ(control.GetLineWidth(), 2); // the setter's range rule applied
    EXPECT_TRUE(control.setProperty("ShowTitle", true));
    EXPECT_TRUE(control.GetShowTitle());
    EXPECT_EQ(control.property("Caption").toString(), "Tiny");
    // Read-only for hosts.
    control.setProperty("CalcObjectAttached", true);
    EXPECT_FALSE(control.property("CalcObjectAttached").toBool());
}

TEST(QVXPropertyImageTest, RoundTripGivesBackEveryPersistedValue)
{
    LumaplotTestApp();
    QVXTinyGraphControl control;
    ChangeEveryProperty(control);
    // Set to check later that a property outside the image survives both the save and the reset.
    control.Tiny().highlight = true;
    std::vector<QVariant> changed = Persisted(control);
    // Guards the test itself: if nothing differed from the defaults, the comparisons after the
    // load would hold even for an empty load.
    ASSERT_NE(changed, Defaults(control.PropertyTable()));

    QByteArray image;
    control.SetModifiedFlag(true);
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    EXPECT_TRUE(control.IsModified()); // saving keeps the modified flag
    EXPECT_EQ(image.size(), QVXPropertyImage::Size);
    QByteArray again;
    // Saving the same state twice must give the same bytes, so a host can compare images to see
    // whether anything changed.
    control.ExchangeProperties(again, true);
    EXPECT_EQ(again, image);
    // Zero after the stored properties.
    EXPECT_EQ(image.right(100), QByteArray(100, '\0'));

    // The reset between save and load matters, since otherwise a load that did nothing would still
    // leave the changed values in place.
    control.ResetState();
    EXPECT_EQ(Persisted(control), Defaults(control.PropertyTable()));
    EXPECT_TRUE(control.isEnabled());
    EXPECT_TRUE(control.Tiny().highlight); // not persisted, not reset

    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(Persisted(control), changed);
    EXPECT_FALSE(control.isEnabled());
    EXPECT_EQ(control.Tiny().title.Title(), QStringLiteral("Flow – volume"));
}

TEST(QVXPropertyImageTest, AnImageThatIsNotThisControlsResetsTheState)
{
    LumaplotTestApp();
    QVXTinyGraphControl source;
    ChangeEveryProperty(source);
    QByteArray good;
    ASSERT_TRUE(source.ExchangeProperties(good, true));

    // The same bytes tagged as another kind of control, with a valid checksum.
    QVXPropertyTable other(QStringLiteral("QVXOtherCtrl"), QVXTinyGraphControl::Version);
    // The rows are copied unchanged, so only the kind name in the table differs and the refusal
    // can come from nothing else.
    for (const QVXPropertyInfo& info : QVXTinyGraphControl::Table().Properties())
        other.Append(info);
    QByteArray foreign;
    ASSERT_EQ(QVXPropertyImage::Save(other, source.Model(), foreign), QVXPropertyImage::Result::Done);

    // Here the kind name is right and only the version, 1.17, is ahead of what the control reads.
    QVXPropertyTable newer(QStringLiteral("QVXTinyGraphCtrl"), QVXPropertyTable::MakeVersion(1, 17));
    for (const QVXPropertyInfo& info : QVXTinyGraphControl::Table().Properties())
        newer.Append(info);
    QByteArray fromNewer;
    QVXPropertyImage::Save(newer, source.Model(), fromNewer);

    QByteArray flipped = good;
    // One bit is turned over and the checksum is left as it was, so the two no longer agree.
    flipped[30] = char(flipped[30] ^ 0x01);
    QByteArray trailing = good;
    // Index 499 is the last of the 500 bytes, in the stretch that a sound image leaves zero after
    // its properties.
    trailing[499] = 1;
    QByteArray lengthForged = good;
    // The offset is 4 + 1 + 16 + 1 = 22, where the 16 matches the number of letters in
    // QVXTinyGraphCtrl; a kind name of another length would move the forged byte.
    lengthForged[4 + 1 + 16 + 1] = char(0x7F); // properties claimed longer than the image

    using R = QVXPropertyImage::Result;
    // The sizes 499 and 501 lie on either side of the one accepted size. The remaining images have
    // the right size and must be refused for their content, each with its own reason.
    const struct
    {
        const char* name;
        QByteArray image;
        R result;
    } cases[] = {
        {"empty", QByteArray(), R::WrongSize},
        {"short", good.left(499), R::WrongSize},
        {"long", good + QByteArray(1, '\0'), R::WrongSize},
        {"all zeros", QByteArray(500, '\0'), R::Damaged},
        {"another control", foreign, R::ForeignKind},
        {"newer version", fromNewer, R::NewerVersion},
        {"one bit changed", flipped, R::Damaged},
        {"bytes after the end", trailing, R::Damaged},
        {"forged length", lengthForged, R::Damaged},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        QVXTinyGraphControl control;
        // The control starts away from its defaults, so the test tells a reset from a load that
        // fails and merely leaves the values alone.
        ChangeEveryProperty(control);
        // ExchangeProperties takes a reference it can write to, since the same argument receives
        // the image when saving; the const table entry therefore needs a copy.
        QByteArray image = entry.image;
        EXPECT_FALSE(control.ExchangeProperties(image, false));
        EXPECT_EQ(control.LastExchangeResult(), entry.result);
        EXPECT_EQ(Persisted(control), Defaults(control.PropertyTable()));
    }
}

TEST(QVXPropertyImageTest, AnOlderImageGivesNewerPropertiesTheirOlderValue)
{
    LumaplotTestApp();
    // An image of version 1.10 does not hold NewerOption (since 1.11).
    QVXPropertyTable older(QStringLiteral("QVXTinyGraphCtrl"), QVXPropertyTable::MakeVersion(1, 10));
    // Leaving the row out and lowering the version gives the layout that an image had before the
    // property existed.
    for (const QVXPropertyInfo& info : QVXTinyGraphControl::Table().Properties())
        if (info.name != "NewerOption")
            older.Append(info);
    QVXTinyGraphControl source;
    source.SetLineWidth(5);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, source.Model(), image), QVXPropertyImage::Result::Done);

    QVXTinyGraphControl control;
    // A new control has the option on, so finding it off after the load shows that the load set
    // the older value and did not just skip the property.
    ASSERT_TRUE(control.Tiny().newerOption);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetLineWidth(), 5);
    EXPECT_FALSE(control.Tiny().newerOption);
}

TEST(QVXPropertyImageTest, PropertiesThatDoNotFitGiveAnImageNoControlReads)
{
    LumaplotTestApp();
    QVXTinyGraphControl control;
    // 600 characters cannot fit in 500 bytes, whatever the other properties take up.
    control.SetCaption(QString(600, 'x'));
    QByteArray image;
    EXPECT_FALSE(control.ExchangeProperties(image, true));
    EXPECT_EQ(control.LastExchangeResult(), QVXPropertyImage::Result::TooLong);
    // The buffer is still filled to its full size but with zeros, which the loading side refuses
    // as Damaged, as the test of refused images shows.
    EXPECT_EQ(image, QByteArray(500, '\0'));
}

TEST(QVXPropertyImageTest, ResetStateKeepsTheDataAndTheModifiedFlagIsSet)
{
    LumaplotTestApp();
    QVXTinyGraphControl control;
    EXPECT_FALSE(control.IsModified());
    control.AddCurve({{0, 0}, {1, 1}});
    control.SetLineWidth(5);
    control.ResetState();
    EXPECT_EQ(control.GetLineWidth(), 2);
    EXPECT_EQ(control.Tiny().curves.size(), 1u);
    // The flag is looked at only at the start and here, so the test does not tell which of the
    // three calls raised it.
    EXPECT_TRUE(control.IsModified());
}

TEST(QVXPropertyImageTest, AnImageSetsEachPropertyThroughItsSettersRule)
{
    LumaplotTestApp();
    // Images are kept by the host; one written by hand or by another program
    // has a sound checksum but values no setter would accept.
    const struct
    {
        const char* name;
        QVariant forged;
        QVariant loaded;
    } cases[] = {
        {"SampleSubgraphCount", QVariant::fromValue(short(24065)), QVariant::fromValue(short(1))},
        {"TimeMax", QVariant::fromValue(int16_t(999)), QVariant::fromValue(int16_t(0))},
        {"CO2Max", QVariant::fromValue(int16_t(99)), QVariant::fromValue(int16_t(10))},
        {"CO2LabelsEvery", QVariant::fromValue(int16_t(0)), QVariant::fromValue(int16_t(1))},
        {"TimeLabelsEvery", QVariant::fromValue(int16_t(5)), QVariant::fromValue(int16_t(5))},
        {"TargetAspectRatio", QVariant::fromValue(std::numeric_limits<float>::quiet_NaN()),
         QVariant::fromValue(1.0f)},
    };
    QVXNICOCtrl source;
    const QVXPropertyTable& table = source.PropertyTable();
    for (const auto& entry : cases)
    {
        const QVXPropertyInfo* info = table.Find(QString::fromLatin1(entry.name));
        ASSERT_NE(info, nullptr) << entry.name;
        // store puts the value straight into the model without the setter's check, which is how an
        // unacceptable value gets into an otherwise sound image. TimeMax 999, for example, is
        // saved as it is and must come out as 0.
        info->store(source.Model(), entry.forged);
    }
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(table, source.Model(), image), QVXPropertyImage::Result::Done);

    QVXNICOCtrl control;
    EXPECT_TRUE(control.ExchangeProperties(image, false));
    // Loading is not an edit by the user, so the flag stays down even though several values were
    // replaced on the way in.
    EXPECT_FALSE(control.IsModified());
    // The table comes from the source control, but it can read the other's model because both are
    // of the same class.
    for (const auto& entry : cases)
        EXPECT_EQ(table.Find(QString::fromLatin1(entry.name))->read(control.Model()), entry.loaded)
            << entry.name;
}

// Loading an image passes each value through its setter, but a control's
// own values must not replay the setters' side effects: a draw mode
// "changed" to itself sets the chart's type size anew, a setter that draws
// leaves sample mode or writes its own footer over the sample's.
TEST(QVXPropertyImageTest, AControlLoadingItsOwnImageKeepsItsPictureAndSignalsNothing)
{
    LumaplotTestApp();
    for (const QString& className : QVXGraphFactory::ClassNames())
    {
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
        ASSERT_NE(control, nullptr) << className.toStdString();
        QVXExpectOwnImageChangesNothing(*control, className.toStdString());
    }
}

// A host's kept layout is rarely a new control's own: one changed value, a
// setter that rebuilds its plot or draws, must not leave a sample picture
// unlabelled or turn it into an empty patient's graph.
TEST(QVXPropertyImageTest, ANewControlLoadingAnyChangedKeptValueStillSaysItShowsSampleData)
{
    LumaplotTestApp();
    for (const QString& className : QVXGraphFactory::ClassNames())
        QVXExpectEveryKeptValueKeepsTheSample(className);
}

// A control made anew and given another's image of the same kind draws as that one.
TEST(QVXPropertyImageTest, AControlLoadingItsTwinsImageDrawsAsItsTwin)
{
    LumaplotTestApp();
    for (const QString& className : QVXGraphFactory::ClassNames())
    {
        SCOPED_TRACE(className.toStdString());
        std::unique_ptr<QVXGraphControl> source = QVXGraphFactory::Create(className);
        ASSERT_NE(source, nullptr);
        QByteArray image;
        ASSERT_TRUE(source->ExchangeProperties(image, true));
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
        ASSERT_TRUE(control->ExchangeProperties(image, false));
        // Both controls are drawn once and those pictures dropped, so the comparison is between
        // second drawings and does not depend on what a first drawing sets up.
        QVXRecordPicture(*source);
        QVXRecordPicture(*control);
        const QStringList expected = QVXRecordPicture(*source);
        const QStringList actual = QVXRecordPicture(*control);
        // Compared as a bool so that a failure prints only the first difference and not two whole
        // lists of drawing commands.
        EXPECT_TRUE(actual == expected) << QVXFirstPictureDifference(expected, actual);
    }
}

TEST(QVXPropertyImageTest, EveryKeptPropertyOfEveryControlHasASetter)
{
    LumaplotTestApp();
    // A loaded image goes through the setters by the table's names.
    for (const QString& className : QVXGraphFactory::ClassNames())
    {
        if (className == "QVXTinyGraphCtrl") // this suite's stand-in keeps some only in its model
            continue;
        std::unique_ptr<QVXGraphControl> control = QVXGraphFactory::Create(className);
        ASSERT_NE(control, nullptr) << className.toStdString();
        const QMetaObject* meta = control->metaObject();
        for (const QVXPropertyInfo& info : control->PropertyTable().Properties())
        {
            // A property that is not persisted takes no part in a load, so it may be read-only.
            if (!info.persisted)
                continue;
            // Qt's lookup is case-sensitive, unlike the table's Find, so the spelling in both
            // places must agree. An absent name gives -1, and the test of the index then keeps
            // property() from being called with it.
            int index = meta->indexOfProperty(info.name.toLatin1().constData());
            EXPECT_TRUE(index >= 0 && meta->property(index).isWritable())
                << className.toStdString() << "." << info.name.toStdString();
        }
    }
}
