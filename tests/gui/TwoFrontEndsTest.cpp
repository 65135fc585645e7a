// One run, two front ends: the same project and seed driven through the window and through
// vandrel-batch write the same output files, apart from lines that carry the date.
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "WindowFixture.h"

namespace vandrel::gui::test {

namespace {

// Goes to both runs, as --seed for the batch program and as the constructor argument of the
// window; with two values the files could not be expected to match.
constexpr int seed = 11;

// Recurses into subfolders, creating each target folder first. A file already at the target is
// kept, since QFile::copy does not overwrite.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            copyFolder(entry.filePath(), to + "/" + entry.fileName());
        } else {
            QFile::copy(entry.filePath(), to + "/" + entry.fileName());
        }
    }
}

// Every output file below `root`, by its path relative to it, with the date lines taken out.
std::map<QString, QByteArray> outputs(const QString& root) {
    // Matches dates such as "Mon Jan  5 09:07:03 2015"; the [ 0-9] lets a one-digit day be padded
    // with a space.
    static const QRegularExpression date(
        R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
    std::map<QString, QByteArray> files;
    // Only these two folders are compared, so the project files copied in beside them do not
    // count; a folder that does not exist adds nothing.
    for (const char* folder : {"GeneticOutput", "DemographyOutput"}) {
        QDirIterator it(root + "/" + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray kept;
            for (const QByteArray& line : readFile(path).split('\n')) {
                // A date drops its whole line. Each kept piece gets a newline, so "a\nb" becomes
                // "a\nb\n" and "a\nb\n" becomes "a\nb\n\n": a difference in the final newline
                // still shows.
                if (!date.match(QString::fromUtf8(line)).hasMatch()) kept += line + '\n';
            }
            files[QDir(root).relativeFilePath(path)] = kept;
        }
    }
    return files;
}

}  // namespace

class TwoFrontEndsTest : public QObject {
    Q_OBJECT

private slots:
    void sameFiles_data() {
        QTest::addColumn<QString>("exampleFolder");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("generator");
        QTest::newRow("small") << VANDREL_EXAMPLES << "example.txt"
                               << "exact";
        QTest::newRow("river") << VANDREL_EXAMPLES "/river"
                               << "river.txt"
                               << "exact";
        // The window's choice of generator reaches both runs as --generator does.
        QTest::newRow("small_fast") << VANDREL_EXAMPLES << "example.txt"
                                    << "fast";
    }
    void sameFiles() {
        QFETCH(QString, exampleFolder);
        QFETCH(QString, project);
        QFETCH(QString, generator);

        QTemporaryDir batchFolder;
        copyFolder(exampleFolder, batchFolder.path());
        QProcess batch;
        batch.setWorkingDirectory(batchFolder.path());
        // The project is named without a folder, so the working directory has to be set before the
        // start.
        batch.start(VANDREL_BATCH,
                    {"--seed", QString::number(seed), "--generator", generator, "--quiet", project});
        QVERIFY(batch.waitForFinished(600000));
        QCOMPARE(batch.exitCode(), 0);

        // Without the fixture's own example, the folder is filled here instead; the copy and
        // settings.ini must be in place before start(), which opens the project named on the first
        // line.
        WindowFixture f(false, seed);
        copyFolder(exampleFolder, f.folder.path());
        writeFile(f.settingsIni(), project.toUtf8() + "\n");
        f.start();
        if (generator != "exact") f.find<QComboBox>("ComboBoxGeneratorGenetics")->setCurrentText(generator);
        // Only the genetics box was set above, so this also checks that the demography box follows
        // it.
        QCOMPARE(f.find<QComboBox>("ComboBoxGeneratorDemography")->currentText(), generator);
        f.buildNetwork();
        f.simulateDemography();
        f.simulateGenetics();
        // A QVERIFY that fails inside the fixture returns from that fixture method only, so the
        // test has to stop itself here.
        if (QTest::currentTestFailed()) return;
        QVERIFY(f.log().find("Generator: " + generator.toStdString() + " (") != std::string::npos);

        const auto fromBatch = outputs(batchFolder.path());
        const auto fromWindow = outputs(f.folder.path());
        // Two runs that wrote nothing would compare equal; the minimum rules that out.
        QVERIFY(fromBatch.size() >= 5);
        // With equal counts, finding every batch name among the window's files proves that both
        // sets of names are the same.
        QCOMPARE(fromWindow.size(), fromBatch.size());
        for (const auto& [name, contents] : fromBatch) {
            QVERIFY2(fromWindow.count(name), qPrintable(name));
            QVERIFY2(fromWindow.at(name) == contents, qPrintable(name + " differs"));
        }
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::TwoFrontEndsTest)
#include "TwoFrontEndsTest.moc"
