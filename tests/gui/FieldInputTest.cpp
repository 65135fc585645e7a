// A value the window cannot read or a run cannot use is never dropped: its field is marked and named by
// its caption, and the command that needed it neither runs nor saves nor says "done".
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "core/World.h"

namespace vandrel::gui::test {

namespace {

// Status text at the moment of the call; a test that looks for a change must keep the earlier text
// itself.
QString status(const WindowFixture& f) {
    return f.find<QLabel>("StatusPanel1")->text();
}

// Reads the dynamic property "inputError" of the widget. A property that was never set gives an
// invalid QVariant, and toBool() turns that into false, so a field that was never marked counts as
// unmarked.
bool marked(const WindowFixture& f, const char* name) {
    return f.find<QWidget>(name)->property("inputError").toBool();
}

// Goes through the accessibility interface, so it checks what a screen reader is told about the
// field and not just how the field looks.
QString description(const WindowFixture& f, const char* name) {
    return QAccessible::queryAccessibleInterface(f.find<QWidget>(name))->text(QAccessible::Description);
}

const QString unreadable = "Fields cannot be read";

}  // namespace

class FieldInputTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a command, the field to spoil, the text to put in it and the expected line in
    // the message box. That line must keep the form "caption: reason." because the test cuts it at
    // the first ": " to get the reason alone.
    void unreadableValueStopsTheCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::newRow("save, a word for generations") << "save"
                                                      << "NbGeneration"
                                                      << "abc"
                                                      << "Number of Generation: 'abc' is not a whole number.";
        QTest::newRow("save, a word for a mutation rate") << "save"
                                                          << "EditTotMutRate"
                                                          << "x"
                                                          << "Total mutation rate: 'x' is not a number.";
        // 99999 is a valid whole number but does not fit a signed 16-bit value, so the message
        // must give the range instead of calling the text unreadable.
        QTest::newRow("build, a capacity beyond 16 bits")
            << "build"
            << "EditCarrCap"
            << "99999"
            << "Carring capacity per segment: '99999' is beyond -32768 to 32767, the values this field "
               "holds.";
        // One comma followed by exactly three digits can be read both ways. "0,4" has no such
        // group and is accepted in aDecimalCommaIsADecimalPoint.
        QTest::newRow("build, a comma that may group thousands")
            << "build"
            << "EditmigrOcc"
            << "1,000"
            << "mOccupation: '1,000' could mean 1.000 or 1000; write it with a decimal point.";
        QTest::newRow("demography, a growth rate with a trailing letter")
            << "demography"
            << "GrowthREdit"
            << "0.2x"
            << "Growth rate: '0.2x' is not a number.";
        QTest::newRow("genetics, a word for a mutation rate") << "genetics"
                                                              << "EditTotMutRate"
                                                              << "x"
                                                              << "Total mutation rate: 'x' is not a number.";
        // A single blank must be reported as an empty field, not as a text that is not a number.
        QTest::newRow("genetics, no number of simulations") << "genetics"
                                                            << "EditNumSimulations"
                                                            << " "
                                                            << "No. of simulations: the field is empty.";
    }
    // Prepares what the command needs, spoils one field, runs the command and then checks the box,
    // the mark, the status text and that nothing was produced.
    void unreadableValueStopsTheCommand() {
        QFETCH(QString, command);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, named);
        WindowFixture f;
        f.start();
        // A demography run needs a network, and genetics needs a finished demography as well. Both
        // are prepared while the fields still read, so the spoilt value first meets the command
        // under test.
        if (command == "demography" || command == "genetics") f.buildNetwork();
        if (command == "genetics") f.simulateDemography();
        // The snapshots are taken after the preparation, which may itself have changed the file,
        // the generations or the status. What differs later is then due to the command alone.
        const QByteArray project = readFile(f.path("example.txt"));
        const int32_t generations = f.window->world().lastStoredGeneration();
        const QString before = status(f);
        f.find<QLineEdit>(box.toUtf8().constData())->setText(text);

        if (command == "save") f.find<QPushButton>("SaveSettingsBitBtn")->click();
        if (command == "build") f.window->LoadDataClick();
        if (command == "demography") f.window->RunSimulClick();
        if (command == "genetics") f.window->BitBtnSimulateGeneticsClick();

        QCOMPARE(f.prompter->boxes.size(), std::size_t(1));
        QCOMPARE(f.prompter->boxes.front().caption, unreadable);
        // The blank line must follow directly after the expected line, which shows that no other
        // field was listed with it.
        QVERIFY2(f.prompter->boxes.front().text.startsWith(named + "\n\n"),
                 qPrintable(f.prompter->boxes.front().text));
        QVERIFY(marked(f, box.toUtf8().constData()));
        // The accessible description holds the reason without caption and without the final full
        // stop. For "Number of Generation: 'abc' is not a whole number." it is "'abc' is not a
        // whole number", so the test adds the stop before comparing.
        QCOMPARE(description(f, box.toUtf8().constData()) + ".", named.mid(named.indexOf(": ") + 2));
        QVERIFY2(!status(f).contains("done"), qPrintable(status(f)));
        // Checked for every command, since a build or a run must not write half-read settings to
        // the project file either.
        QCOMPARE(readFile(f.path("example.txt")), project);
        // No network was prepared for this command, so a drainage here could only come from the
        // build that had to be refused.
        if (command == "build") QVERIFY(f.window->world().drainage == nullptr);
        if (command == "demography") QCOMPARE(f.window->world().lastStoredGeneration(), generations);
        if (command == "genetics") QVERIFY(!QDir(f.path("GeneticOutput")).exists());
        // Save is exempt: it may leave the status text as it was, while the other commands must
        // replace it.
        QVERIFY(status(f) != before || command == "save");
    }

    // Save names every field at once; once they read, the marks go and the file is written.
    void saveNamesEveryFieldAndForgetsThemOnceTheyRead() {
        // Both fields are spoilt before one click, so a save that stopped at the first bad field
        // would miss the second line of the message.
        WindowFixture f;
        f.start();
        f.find<QLineEdit>("NbGeneration")->setText("abc");
        f.find<QLineEdit>("EditTotMutRate")->setText("x");
        f.find<QPushButton>("SaveSettingsBitBtn")->click();
        QCOMPARE(f.prompter->boxes.size(), std::size_t(1));
        QCOMPARE(f.prompter->boxes.front().text,
                 "Number of Generation: 'abc' is not a whole number.\n"
                 "Total mutation rate: 'x' is not a number.\n\nThe project file was not saved.");
        f.find<QLineEdit>("NbGeneration")->setText("301");
        f.find<QLineEdit>("EditTotMutRate")->setText("0.001");
        f.find<QPushButton>("SaveSettingsBitBtn")->click();
        // The list of boxes is not cleared between the two saves, so a size of still 1 means the
        // second save opened none.
        QCOMPARE(f.prompter->boxes.size(), std::size_t(1));
        QVERIFY(!marked(f, "NbGeneration") && !marked(f, "EditTotMutRate"));
        const QList<QByteArray> lines = readFile(f.path("example.txt")).split('\n');
        // Indexes count from zero, so this is the ninth line of the project file: the value, a tab
        // and the trailing comment.
        QCOMPARE(lines.at(8), "301\t// number of generations");
        QCOMPARE(lines.at(22), "0.001\t// mutation rate per unlinked locus (per microsat / per sequence)");
    }

    // A German user types 0,4: one comma and nothing that makes it a group of thousands is a decimal comma.
    void aDecimalCommaIsADecimalPoint() {
        WindowFixture f;
        f.start();
        // The three texts cover a plain fraction, a negative one and one with four digits after
        // the comma, which cannot be a group of thousands either.
        f.find<QLineEdit>("EditmigrOcc")->setText("0,4");
        f.find<QLineEdit>("GrowthREdit")->setText("-0,25");
        f.find<QLineEdit>("EditSnpMinFreq")->setText("0,0125");
        f.find<QPushButton>("SaveSettingsBitBtn")->click();
        QVERIFY(f.prompter->boxes.empty());
        const QList<QByteArray> lines = readFile(f.path("example.txt")).split('\n');
        // Compares just the value and the tab behind it, so the wording of the comment in the file
        // does not matter.
        QCOMPARE(lines.at(37).left(4), "0.4\t");
        QCOMPARE(lines.at(11).left(6), "-0.25\t");
        QCOMPARE(lines.at(28).left(7), "0.0125\t");
        // After the save the field shows its value with a decimal point and four decimals, while
        // the file holds the short form 0.4.
        QCOMPARE(f.find<QLineEdit>("EditmigrOcc")->text(), "0.4000");
    }

    // A value that reads but that no model can use is named by the caption a person reads, and marked.
    void aSettingNoModelCanUseIsNamedByItsCaption() {
        WindowFixture f;
        f.start();
        f.buildNetwork();
        // 1.5 reads as a number, so it passes the reading of the fields and is refused for its
        // range.
        f.find<QLineEdit>("EditmigrCol")->setText("1.5");
        f.window->RunSimulClick();
        QVERIFY(
            f.prompter->hasBox("mColonization = 1.5 cannot be used: a migration rate lies between 0 and 1.",
                               "Setting cannot be used"));
        QVERIFY(marked(f, "EditmigrCol"));
        QVERIFY(!status(f).contains("done"));
        f.find<QLineEdit>("EditmigrCol")->setText("0.5");
        // Empties the list so that a box from the refused run cannot be taken for one from the
        // next run.
        f.prompter->boxes.clear();
        f.simulateDemography();
        // The mark is looked at after a run with 0.5, a value inside the range, so it must be gone
        // by then at the latest.
        QVERIFY(!marked(f, "EditmigrCol"));
    }
};

}  // namespace vandrel::gui::test

// These tests create widgets, which need a QApplication; QTEST_MAIN provides it. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(vandrel::gui::test::FieldInputTest)
#include "FieldInputTest.moc"
