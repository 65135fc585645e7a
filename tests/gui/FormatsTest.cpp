// How the window writes and reads numbers, its dialog filters and settings.ini.
#include <QTest>
#include <sstream>
#include <utility>

#include "gui/NumberFormat.h"
#include "gui/Prompter.h"
#include "gui/WindowSettingsFile.h"

namespace vandrel::gui::test {

// Qt Test runs a slot once for each row of the slot with the same name and the suffix "_data". The
// names must match, otherwise the rows are not used.
class FormatsTest : public QObject {
    Q_OBJECT

private slots:
    // The rows fix two steps: round to `precision` significant digits, then write four decimals.
    // If the integer part has more digits than the precision, an exponent is used instead.
    void fixedForm_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("four decimals") << 0.5 << 4 << "0.5000";
        // 0.1f widened to double is about 0.1000000015; with four significant digits the excess
        // disappears.
        QTest::newRow("a float's binary noise is rounded away") << double(0.1f) << 4 << "0.1000";
        QTest::newRow("two digits keep 0.0005") << double(0.0005f) << 2 << "0.0005";
        // Two significant digits would keep 0.00002, but the four decimals that follow cannot show
        // it.
        QTest::newRow("two digits lose 0.00002") << double(0.00002f) << 2 << "0.0000";
        QTest::newRow("significant digits before decimals") << 0.12345 << 2 << "0.1200";
        // 1234.5 lies halfway between two values of four digits and goes up to 1235; rounding to
        // even would give 1234.
        QTest::newRow("integer part within precision") << 1234.5 << 4 << "1235.0000";
        QTest::newRow("integer part beyond precision") << 123456.0 << 4 << "1.235E+05";
        // 100 has three integer digits and the precision is two, so even this round value takes
        // the exponent form.
        QTest::newRow("gamma 100 with two digits") << 100.0 << 2 << "1.0E+02";
        QTest::newRow("zero") << 0.0 << 2 << "0.0000";
        // The sign of a negative zero must not reach the screen as "-0.0000".
        QTest::newRow("negative zero") << -0.0 << 4 << "0.0000";
        QTest::newRow("negative") << -0.25 << 4 << "-0.2500";
    }
    void fixedForm() {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(formatFixed(value, precision)), text);
    }

    // The general form keeps up to 15 significant digits, drops trailing zeros and writes
    // exponents without a plus sign or padding, as in 1E-5 and 1E20.
    void generalForm_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 500.0 << "500";
        QTest::newRow("float 0.1 shows its rounding") << double(0.1f) << "0.100000001490116";
        QTest::newRow("double 0.1") << 0.1 << "0.1";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("small") << 0.00001 << "1E-5";
        QTest::newRow("large") << 1e20 << "1E20";
    }
    void generalForm() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(formatGeneral(value)), text);
    }

    // Whatever the window shows, it reads back as the same float.
    void shownValuesReadBack() {
        // A float is determined by nine significant digits and the general form gives up to 15, so
        // the cast back to float must be exact. Both readers are tried, because they must agree on
        // well-formed text.
        for (const float value : {0.5f, 0.1f, 0.33f, 0.0005f, 1.0f, 1000.0f, 123456.0f}) {
            QCOMPARE(static_cast<float>(readLenient(formatGeneral(value))), value);
            QCOMPARE(static_cast<float>(readReal(formatGeneral(value))), value);
        }
        // formatFixed gives "1.0E+02" here, so this also covers reading the exponent form back.
        QCOMPARE(static_cast<float>(readLenient(formatFixed(100.0, 2))), 100.0f);
    }

    // Blanks around the number and a single sign are allowed; whatever else remains makes the text
    // invalid. In invalid rows the value column is a filler that is not compared.
    void integers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "500" << true << 500;
        QTest::newRow("negative") << "-20" << true << -20;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("blanks around") << " 42 " << true << 42;
        QTest::newRow("word") << "abc" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("trailing text") << "12x" << false << 0;
        QTest::newRow("real") << "1.5" << false << 0;
        QTest::newRow("two signs") << "+-3" << false << 0;
        // 3000000000 is above 2147483647, the largest 32-bit signed value, and must be refused,
        // not wrapped to a negative number.
        QTest::newRow("beyond 32 bits") << "3000000000" << false << 0;
    }
    void integers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid) {
            QCOMPARE(readInteger(text.toStdString()), value);
            return;
        }
        // QFAIL is reached if no exception came. The message must quote the text as it was given,
        // so that a user can find it.
        try {
            readInteger(text.toStdString());
            QFAIL("accepted");
        } catch (const ConversionError& e) {
            QCOMPARE(QString(e.what()), "'" + text + "' is not a valid integer value");
        }
    }

    void capacityFitsSixteenBits() {
        // 32768 and -32769 are the first values past either end. They must throw, because a plain
        // narrowing would turn 32768 into -32768.
        QCOMPARE(readInteger16("32767"), int16_t(32767));
        QVERIFY_THROWS_EXCEPTION(ConversionError, readInteger16("32768"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, readInteger16("-32769"));
    }

    void reals() {
        QCOMPARE(readReal(" 0.25 "), 0.25);
        QCOMPARE(readReal("1e3"), 1000.0);
        // Several of these are accepted by C's strtod: "inf", "nan" and the hexadecimal "0x10".
        // "." has no digit, and "1e999" is too large for a double.
        for (const char* bad : {"0.5x", "x", "", "inf", "nan", "0x10", ".", "1e999"}) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, readReal(bad));
        }
    }

    // The lenient reader takes the longest number at the start of the text and ignores the rest.
    // Without such a number it gives 0 and does not throw.
    void lenientReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("trailing text") << "0.5x" << 0.5;
        QTest::newRow("no number") << "x" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading blanks") << "   2.5" << 2.5;
        QTest::newRow("exponent") << "2E-3abc" << 0.002;
        // An "e" without digits behind it is not part of the number, so reading ends after the 3.
        QTest::newRow("dangling exponent") << "3e" << 3.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("not infinity") << "inf" << 0.0;
        // Reading stops at the "x" and leaves 0; as a hexadecimal number the text would be 8.
        QTest::newRow("not hexadecimal") << "0x1p3" << 0.0;
    }
    void lenientReading() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(readLenient(text.toStdString()), value);
    }

    // The input alternates names and patterns, separated by "|". Each pair becomes "name
    // (patterns)", pairs are joined by ";;", and a ";" between patterns becomes a blank.
    void dialogFilters_data() {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("filter");
        QTest::newRow("project") << "Text files (.txt)|*.txt|All files|*.*"
                                 << "Text files (.txt) (*.txt);;All files (*.*)";
        // A name that already ends with its pattern in brackets must not get it a second time.
        QTest::newRow("patterns already named")
            << "Genetic simulation parameters (*.sam)|*.sam|All files (*.*)|*.*"
            << "Genetic simulation parameters (*.sam);;All files (*.*)";
        QTest::newRow("several patterns") << "Images|*.bmp;*.png"
                                          << "Images (*.bmp *.png)";
    }
    void dialogFilters() {
        QFETCH(QString, pairs);
        QFETCH(QString, filter);
        QCOMPARE(qtFilter(pairs), filter);
    }

    void settingsFileRoundTrip() {
        // The path contains a blank, so it must be read as a whole line. imageRatio is left at its
        // default, which appears as the first of the two final 1s in the file.
        WindowSettingsFile values;
        values.projectFile = "runs/project one.txt";
        values.colors.max = rgb(1, 2, 3);
        values.segmentWidth = "3";
        values.refreshRate = "25";
        values.refreshBitmap = false;
        values.sumStats = true;
        std::ostringstream out;
        writeWindowSettings(out, values);
        QCOMPARE(QString::fromStdString(out.str()),
                 "runs/project one.txt\n0\t200\t150\n255\t255\t255\n128\t128\t0\n128\t0\t128\n250\t100\t0\n"
                 "192\t192\t192\n1\t2\t3\n3\n25\n0\n1\n1\n");

        WindowSettingsFile back;
        // Reads into a fresh object, so the values compared below come from the text or from the
        // defaults.
        QVERIFY(readWindowSettings(out.str(), back));
        QCOMPARE(back.projectFile, values.projectFile);
        QCOMPARE(colorsInFileOrder(std::as_const(back.colors)),
                 colorsInFileOrder(std::as_const(values.colors)));
        QCOMPARE(back.segmentWidth, "3");
        QCOMPARE(back.refreshRate, "25");
        QCOMPARE(back.refreshBitmap, false);
        QCOMPARE(back.imageRatio, true);
        QCOMPARE(back.sumStats, true);
    }

    // 300 is 256 + 44 and becomes 44, -1 becomes 255 and 256 becomes 0. Words behind the third
    // component are ignored.
    void colourComponentsKeepTheirLowByte() {
        const std::string in(
            "p.txt\n300\t-1\t256 trailing words\n1\t1\t1\n1\t1\t1\n1\t1\t1\n1\t1\t1\n1\t1\t1\n1\t1\t1\n"
            "2\n10\n1\n0\n");
        WindowSettingsFile values;
        // A missing thirteenth line does not count as a broken file: reading still succeeds and
        // sumStats is false.
        QVERIFY(readWindowSettings(in, values));
        QCOMPARE(values.colors.background, rgb(44, 255, 0));
        QCOMPARE(values.imageRatio, false);
        QCOMPARE(values.sumStats, false);  // a file of twelve lines, from before the box was kept
    }

    // A file that ends early keeps what was read before the break and the rest as it was.
    void truncatedFileKeepsWhatCameBefore() {
        // The third line breaks at "fifty". Its first component, 40, was readable, but a colour is
        // taken over whole or not at all, so `empty` keeps its default.
        const std::string in("other.txt\n10\t20\t30\n40\tfifty\t60\n");
        WindowSettingsFile values;
        values.refreshRate = "10";
        // The result is false although the path and the first colour were taken over, so a caller
        // must not read false as "nothing changed".
        QVERIFY(!readWindowSettings(in, values));
        QCOMPARE(values.projectFile, "other.txt");
        QCOMPARE(values.colors.background, rgb(10, 20, 30));
        QCOMPARE(values.colors.empty, ImageColors{}.empty);
        QCOMPARE(values.refreshRate, "10");
    }
};

}  // namespace vandrel::gui::test

// Nothing here creates a widget, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(vandrel::gui::test::FormatsTest)
#include "FormatsTest.moc"
