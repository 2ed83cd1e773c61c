/*
 * Checks the edit, combo box, slider and button controls one at a time, without a dialog around
 * them. Each test sets a control through its own methods and reads back what the underlying Qt
 * widget holds, or, for the button, what it paints on a recording device. The recurring concern is
 * the edge of the range: clamped input, inverted limits, missing data and values beyond the scale.
 */
#include "QVXVTKButton.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVTKSlider.h"

#include "QVXCapturedReports.h"
#include "QVXFixedLocale.h"
#include "QVXQtTestRegistry.h"
#include "QVXRecordingPaintDevice.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

class QVXVTKControlsTest : public QObject
{
    Q_OBJECT

private slots:
    // All rows use the range 10 to 20. Text that is no number counts as 0 and is raised to the
    // minimum 10; leading blanks and trailing letters are skipped, so "  15xyz" gives 15.
    void EditReadsClampedIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("below") << "5" << 10;
        QTest::newRow("above") << "25" << 20;
        QTest::newRow("not a number") << "abc" << 10;
        QTest::newRow("inside with blanks") << "  15xyz" << 15;
    }
    void EditReadsClampedIntegers()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QVXVTKEdit edit;
        edit.setText(text);
        QCOMPARE(edit.GetEditVal(10, 20), expected);
        // Clamping affects the returned number, not the field: "25" stays on screen although 20
        // was read.
        QCOMPARE(edit.text(), text);
    }

    // With the minimum above the maximum no clamping is possible, so the text "3" is disregarded.
    // The integer form returns -1, the decimal form 0.0, and each reports its limits.
    void InvertedRangeIsReported()
    {
        QVXCapturedReports reports;
        QVXVTKEdit edit;
        edit.setText("3");
        QCOMPARE(edit.GetEditVal(5, 1), -1);
        QCOMPARE(edit.GetEditFPVal(5.0, 1.0), 0.0);
        QCOMPARE(reports.Messages(),
                 (std::vector<std::string>{"Min: 5 > max: 1.", "Min: 5.000000 > max: 1.000000."}));
    }

    // The width counts digits and not the sign, so -7 with width 3 becomes "-007". Decimals are
    // rounded, 2.346 to "2.35", and with 0 decimals the separator goes too.
    void EditShowsPaddedIntegersAndLocaleDecimals()
    {
        QVXVTKEdit edit;
        edit.SetEditVal(-7, 3);
        QCOMPARE(edit.text(), QStringLiteral("-007"));
        edit.SetEditVal(42);
        QCOMPARE(edit.text(), QStringLiteral("42"));
        edit.SetEditFPVal(2.346, 2);
        QCOMPARE(edit.text(), QStringLiteral("2.35"));
        edit.SetEditFPVal(5, 0);
        QCOMPARE(edit.text(), QStringLiteral("5"));
        QVXFixedLocale::Settings comma;
        comma.decimalSeparator = ",";
        QVXSetLocale(std::make_shared<QVXFixedLocale>(comma));
        edit.SetEditFPVal(2.346, 2);
        // The default locale is restored before the comparison, because a failing QCOMPARE returns
        // at once and would leave the comma in force for later tests.
        QVXSetLocale(nullptr);
        QCOMPARE(edit.text(), QStringLiteral("2,35"));
    }

    // SelectItemByData returns the item's index, not its datum. An unknown datum gives -1 and also
    // clears the selection.
    void ComboSelectionFollowsItsData()
    {
        QVXVTKComboBox combo;
        combo.AddItemAndData("one", 1);
        combo.AddItemAndData("two", 2);
        QCOMPARE(combo.SelectItemByData(2), 1);
        QCOMPARE(combo.SelectItemByData(7), -1);
        QCOMPARE(combo.currentIndex(), -1);
        combo.SelectItemByData(1);
        // Removing the selected item leaves nothing selected; the choice does not slip to the
        // neighbour "two".
        QVERIFY(combo.DeleteItemByData(1));
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.count(), 1);
        QVERIFY(!combo.DeleteItemByData(1));
    }

    void SliderMapsValuesToPositions()
    {
        QWidget parent;
        QVXVTKSlider slider(Qt::Horizontal, &parent);
        QLabel buddy(&parent);
        slider.SetupRichBuddy(&buddy, 0xFFFFFF, 0x008000, 0x0000FF);
        // One decimal gives 10 positions per unit, so 0.0 to 10.0 becomes 0 to 100. Five ticks lie
        // 100 / 5 = 20 apart from 0, leaving out the upper end.
        slider.SetupSlider(0.0, 10.0, 1, 5);
        QCOMPARE(slider.minimum(), 0);
        QCOMPARE(slider.maximum(), 100);
        QCOMPARE(slider.TickPositions(), (std::vector<int>{0, 20, 40, 60, 80}));
        // The slider stops at its end, but the buddy label still shows the true 12.0 and changes
        // to the out-of-range colour.
        slider.DisplayVal(12.0);
        QCOMPARE(slider.value(), 100);
        QCOMPARE(buddy.text(), QStringLiteral("12.0"));
        QCOMPARE(slider.GetBuddyColour(), 0x0000FFu);
        slider.DisplayVal(3.0);
        QCOMPARE(slider.GetBuddyColour(), 0x008000u);

        // A vertical slider is mapped in reverse, so the highest value sits at position 0.
        QVXVTKSlider vertical(Qt::Vertical);
        vertical.SetupSlider(0.0, 10.0, 1, 0);
        vertical.DisplayVal(10.0);
        QCOMPARE(vertical.value(), 0);
    }

    void DisabledButtonShowsItsCaptionEmbossed()
    {
        QVXVTKButton button(QStringLiteral("OK"));
        button.setEnabled(false);
        QVXRecordingPaintDevice device(100, 40, 96);
        {
            // The painter has its own block so that it has finished before the device's record is
            // read.
            QPainter painter(&device);
            button.DrawItem(painter, QRect(0, 0, 100, 40), false);
        }
        std::vector<QVXRecordedCommand> texts = device.Texts();
        // The caption is drawn twice, the light copy first and the dark one over it. Moving the
        // left and top edges by 3 moves the centre by 3 / 2 = 1.5, and the 0.5 of tolerance allows
        // for rounding to whole pixels.
        QCOMPARE(int(texts.size()), 2);
        QCOMPARE(texts[0].pen, button.palette().color(QPalette::Light));
        QCOMPARE(texts[1].pen, button.palette().color(QPalette::Dark));
        // The highlight copy is centred in the box shrunk by 3 at the left and top.
        QVERIFY(std::abs(texts[0].position.x() - texts[1].position.x() - 1.5) <= 0.5);
        QVERIFY(std::abs(texts[0].position.y() - texts[1].position.y() - 1.5) <= 0.5);
    }
};

QVX_REGISTER_QTEST(QVXVTKControlsTest);
#include "QVXVTKControlsTest.moc"
