/*
 * Checks the number field in both directions: the text a set value shows and the number a given
 * text yields. Qt Test feeds each table-driven slot from the slot of the same name ending in
 * _data, and a new field is built for every row. The rounding tests also capture reports, so valid
 * decimals must stay silent and negative ones must give exactly one message. The last test joins
 * both directions by reading back what was shown.
 */
#include "QVXNumEdit.h"

#include "QVXCapturedReports.h"
#include "QVXQtTestRegistry.h"

#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

class QVXNumEditTest : public QObject
{
    Q_OBJECT

private slots:
    void SetIntPadsWithZeros_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("shown");
        QTest::newRow("7, 3 digits") << 7 << 3 << "007";
        // The precision counts digits only, so the sign comes on top and -7 takes four characters.
        QTest::newRow("-7, 3 digits") << -7 << 3 << "-007";
        QTest::newRow("wider than the digits") << 12345 << 3 << "12345";
        // printf treats a negative precision as omitted, which leaves its default of one digit.
        QTest::newRow("negative digits count as none") << -5 << -2 << "-5";
        // A zero with precision 0 prints no characters; the one-argument SetInt avoids this by
        // asking for 1 digit.
        QTest::newRow("0 with 0 digits shows nothing") << 0 << 0 << "";
        // INT_MIN has ten digits, so 12 digits put two zeros after the sign.
        QTest::newRow("smallest int") << INT_MIN << 12 << "-002147483648";
    }

    void SetIntPadsWithZeros()
    {
        QFETCH(int, value);
        QFETCH(int, digits);
        QFETCH(QString, shown);
        QVXNumEdit edit;
        edit.SetInt(value, digits);
        QCOMPARE(edit.text(), shown);
    }

    void SetIntShowsAtLeastOneDigit()
    {
        QVXNumEdit edit;
        edit.SetInt(0);
        QCOMPARE(edit.text(), QString("0"));
        edit.SetInt(-42);
        QCOMPARE(edit.text(), QString("-42"));
    }

    void SetDoubleRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.346, 2 decimals") << 2.346 << 2 << "2.35";
        QTest::newRow("-0.5, 0 decimals") << -0.5 << 0 << "-1";
        // 1.25 is exact in binary, a true tie that printf alone would round to the even 1.2;
        // rounding beforehand gives 1.3.
        QTest::newRow("1.25, 1 decimal") << 1.25 << 1 << "1.3";
        QTest::newRow("-2.345, 2 decimals") << -2.345 << 2 << "-2.35";
        QTest::newRow("whole number") << 3.0 << 2 << "3.00";
        QTest::newRow("large") << 1234567.891 << 1 << "1234567.9";
    }

    void SetDoubleRoundsHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QVXCapturedReports reports;
        QVXNumEdit edit;
        edit.SetDouble(value, decimals);
        QCOMPARE(edit.text(), shown);
        QVERIFY(reports.Messages().empty());
    }

    void NegativeDecimalsAreReportedAndShowSixDecimals()
    {
        QVXCapturedReports reports;
        QVXNumEdit edit;
        edit.SetDouble(2.3456789, -1);
        QCOMPARE(edit.text(), QString("2.345679"));
        QCOMPARE(reports.Messages(), std::vector<std::string>{"Invalid decimal places: -1."});
    }

    void GetIntReadsLikeStrtol_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        QTest::newRow("digits then letters") << "12abc" << 12;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no digit") << "abc" << 0;
        QTest::newRow("leading blanks and minus") << " \t-42" << -42;
        QTest::newRow("plus") << "+7" << 7;
        // The blank after the sign ends the conversion before any digit, so the result is 0.
        QTest::newRow("sign without digit") << "- 5" << 0;
        QTest::newRow("two signs") << "+-5" << 0;
        QTest::newRow("stops at the point") << "1.9" << 1;
        QTest::newRow("base 10 only") << "0x1A" << 0;
        QTest::newRow("leading zeros") << "007" << 7;
        // Where long has 64 bits this value fits and GetInt's own limit applies; with 32 bits
        // strtol already stops at the limit.
        QTest::newRow("too large saturates") << "99999999999" << INT_MAX;
        QTest::newRow("too small saturates") << "-99999999999" << INT_MIN;
    }

    void GetIntReadsLikeStrtol()
    {
        QFETCH(QString, shown);
        QFETCH(int, value);
        QVXNumEdit edit;
        edit.setText(shown);
        QCOMPARE(edit.GetInt(), value);
    }

    void GetDoubleReadsLikeStrtod_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("exponent") << "3.5e1" << 35.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no digit") << "kg" << 0.0;
        QTest::newRow("blanks, sign, unit") << "  -2.5kg" << -2.5;
        QTest::newRow("plus and leading point") << "+.5e-1" << 0.05;
        QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
        // An e belongs to the number only when digits follow, so reading stops after the 2.
        QTest::newRow("exponent without digits") << "2e" << 2.0;
        QTest::newRow("overflow") << "1e999" << std::numeric_limits<double>::infinity();
    }

    void GetDoubleReadsLikeStrtod()
    {
        QFETCH(QString, shown);
        QFETCH(double, value);
        QVXNumEdit edit;
        edit.setText(shown);
        QCOMPARE(edit.GetDouble(), value);
    }

    void ShownNumbersReadBack()
    {
        QVXNumEdit edit;
        edit.SetDouble(-12.3456, 3);
        QCOMPARE(edit.GetDouble(), -12.346);
        edit.SetInt(-7, 3);
        QCOMPARE(edit.GetInt(), -7);
    }
};

// Adds a factory during static initialisation; the test object is created only when that factory
// is called.
QVX_REGISTER_QTEST(QVXNumEditTest);

#include "QVXNumEditTest.moc"
