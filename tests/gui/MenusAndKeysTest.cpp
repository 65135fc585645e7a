// The menu bar and its shortcuts, edits that are not lost on close, recent projects, the log pane,
// access keys that do not collide, names a person reads, hints on every field, and a layout that
// holds on a small screen.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"
#include "core/World.h"
#include "gui/Access.h"
#include "gui/LogPane.h"
#include "gui/MainMenu.h"

namespace vandrel::gui::test {

namespace {

QChar keyOf(const QString& caption) {
    static const QRegularExpression key("(^|[^&])&([^&])");
    const auto match = key.match(caption);
    return match.hasMatch() ? match.captured(2).front().toLower() : QChar();
}

// Every access key the user can press now, with the captions that carry it.
QMultiHash<QChar, QString> visibleKeys(const WindowFixture& f) {
    QMultiHash<QChar, QString> keys;
    const auto add = [&](const QString& caption) {
        if (const QChar key = keyOf(caption); !key.isNull()) keys.insert(key, caption);
    };
    for (const QAction* menu : f.window->menuBar()->actions()) add(menu->text());
    for (QWidget* w : f.window->findChildren<QWidget*>()) {
        // The panel under the map has keys of its own (its letters cannot be spared by the pages).
        if (!w->isVisibleTo(f.window.get()) || f.find<QWidget>("PanelLower")->isAncestorOf(w)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) add(label->text());
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i) add(bar->tabText(i));
        }
    }
    return keys;
}

}  // namespace

class MenusAndKeysTest : public QObject {
    Q_OBJECT

private slots:
    void theMenusOfferTheCommandsWithTheirShortcuts() {
        WindowFixture f;
        f.start();
        const MainMenu& menu = f.window->menu();
        QStringList titles;
        for (const QAction* a : f.window->menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{"File", "Run", "View", "Help"}));
        QCOMPARE(menu.ActionOpen->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(menu.ActionSave->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(menu.ActionQuit->shortcut(), QKeySequence("Ctrl+Q"));
        QCOMPARE(menu.ActionUserGuide->shortcut(), QKeySequence("F1"));

        // A command is offered when its button is: Simulate demography waits for Build network.
        QVERIFY(menu.ActionBuildNetwork->isEnabled());
        QVERIFY(!menu.ActionSimulateDemography->isEnabled());
        QVERIFY(!menu.ActionStop->isEnabled());
        menu.ActionBuildNetwork->trigger();
        QVERIFY(f.window->world().drainage != nullptr);
        QVERIFY(menu.ActionSimulateDemography->isEnabled());
        QVERIFY(f.prompter->boxes.empty());

        // The keys reach the actions from anywhere in the window.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.find<QLineEdit>("NbGeneration")->setFocus();
        QTest::keyClick(f.window.get(), Qt::Key_F1);
        QCOMPARE(f.prompter->editorRequests.size() + f.prompter->boxes.size(), std::size_t(1));
        QVERIFY(f.prompter->editorRequests.isEmpty() ||
                f.prompter->editorRequests.front().endsWith("user-guide.md"));
        QTest::keyClick(f.window.get(), Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(f.find<QTabWidget>("PageControlImage")->currentIndex(), 2);
    }

    // An edit shows in the caption; closing asks, and each answer does what it says.
    void editsAreNotLostOnClose_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save") << int(Prompter::Unsaved::Save) << true << true;
        QTest::newRow("discard") << int(Prompter::Unsaved::Discard) << true << false;
        QTest::newRow("cancel") << int(Prompter::Unsaved::Cancel) << false << false;
    }

    void editsAreNotLostOnClose() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        WindowFixture f;
        f.start();
        QVERIFY(!f.window->hasUnsavedEdits());
        QCOMPARE(f.window->windowTitle(), "Vandrel 1.0 - example.txt");
        auto* generations = f.find<QLineEdit>("NbGeneration");
        generations->selectAll();
        QTest::keyClicks(generations, "77");
        QVERIFY(f.window->hasUnsavedEdits());
        QCOMPARE(f.window->windowTitle(), "Vandrel 1.0 - example.txt *");

        f.prompter->unsavedAnswer = static_cast<Prompter::Unsaved>(answer);
        QCOMPARE(f.window->close(), closed);
        QCOMPARE(f.prompter->unsavedQuestions.size(), 1);
        QCOMPARE(readFile(f.path("example.txt")).split('\n').at(8).startsWith("77\t"), saved);
        QCOMPARE(f.window->hasUnsavedEdits(), !saved);
    }

    void saveAndLoadClearTheMarker() {
        WindowFixture f;
        f.start();
        QTest::keyClicks(f.find<QLineEdit>("EditmigrOcc"), "5");
        QVERIFY(f.window->hasUnsavedEdits());
        f.window->menu().ActionSave->trigger();
        QVERIFY(!f.window->hasUnsavedEdits());
        f.find<QComboBox>("SelDemogModel")->activated(1);
        QVERIFY(f.window->hasUnsavedEdits());
        f.window->menu().ActionReload->trigger();
        QVERIFY(!f.window->hasUnsavedEdits());
        // A command that only reads the fields leaves them as edited.
        QTest::keyClicks(f.find<QLineEdit>("EditmigrOcc"), "5");
        f.buildNetwork();
        QVERIFY(f.window->hasUnsavedEdits());
        QVERIFY(f.window->close());
        QCOMPARE(f.prompter->unsavedQuestions.size(), 1);
    }

    void recentProjectsOpenAgain() {
        WindowFixture f;
        writeFile(f.path("second.txt"), exampleProject({{9, "33"}}));
        f.start();
        RecentProjects recent;
        QCOMPARE(recent.list(), QStringList{QDir(f.folder.path()).absoluteFilePath("example.txt")});
        f.prompter->fileAnswers.push_back(f.path("second.txt"));
        f.window->menu().ActionOpen->trigger();
        QCOMPARE(recent.list().size(), 2);
        QVERIFY(recent.list().front().endsWith("second.txt"));
        QCOMPARE(f.find<QLineEdit>("NbGeneration")->text(), "33");

        QMenu* menu = f.window->menu().MenuRecent;
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actions().at(1)->text().endsWith("example.txt"));
        menu->actions().at(1)->trigger();
        QCOMPARE(f.find<QLineEdit>("NbGeneration")->text(), "300");
        QVERIFY(recent.list().front().endsWith("example.txt"));
    }

    // The log is in the window as well as on standard output: the seed, the run, the warnings.
    void theLogPaneShowsTheRunAndItsSeed() {
        WindowFixture f(true, 4321);
        f.start();
        f.buildNetwork();
        f.simulateDemography();
        LogPane& pane = f.window->logPane();
        QVERIFY(pane.MemoLog->isReadOnly());
        QCOMPARE(pane.lines().join('\n').toStdString() + "\n", f.log());
        QVERIFY(pane.lines().front().contains("4321"));
        QVERIFY(f.find<QLabel>("StatusSeed")->text().contains("4321"));
        QTRY_VERIFY(pane.MemoLog->toPlainText().contains("Demographic simulation done."));

        pane.setFilter("SEED");
        QStringList seedLines;
        for (const QString& line : pane.lines()) {
            if (line.contains("seed", Qt::CaseInsensitive)) seedLines << line;
        }
        QVERIFY(!seedLines.isEmpty() && seedLines.size() < pane.lines().size());
        QCOMPARE(pane.shownLines(), seedLines);
        QCOMPARE(pane.MemoLog->toPlainText(), seedLines.join('\n'));
        pane.setFilter({});
        QCOMPARE(pane.MemoLog->toPlainText().split('\n').size(), pane.lines().size());
        QVERIFY(f.window->menu().MenuView->actions().contains(pane.toggleViewAction()));
    }

    // The sample overlays read the drainage: Build network offers them, not only Load drainage.
    void overlaysFollowBuildNetwork() {
        WindowFixture f;
        f.start();
        const char* overlays[] = {"BitBtnShowFF", "BitBtnShowSampleLocations", "BitBtnShowSamplesSegs",
                                  "BitBtnGetDistances"};
        for (const char* name : overlays) QVERIFY(!f.find<QPushButton>(name)->isEnabled());
        f.buildNetwork();
        const QImage before = f.window->shownPicture().copy();
        for (const char* name : overlays) QVERIFY2(f.find<QPushButton>(name)->isEnabled(), name);
        f.find<QPushButton>("BitBtnShowSamplesSegs")->click();
        QVERIFY(f.window->shownPicture() != before);
        QVERIFY(f.prompter->boxes.empty());
    }

    // No two captions on the screen share a key, whichever page and inner page is shown; the tabs,
    // Stop and Replay have keys; a key reaches its field.
    void accessKeysDoNotCollide() {
        WindowFixture f;
        f.start();
        auto* pages = f.find<QTabWidget>("PageControlImage");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QList<QTabWidget*> inner = pages->widget(i)->findChildren<QTabWidget*>();
            const int innerCount = inner.isEmpty() ? 1 : inner.front()->count();
            for (int j = 0; j < innerCount; ++j) {
                if (!inner.isEmpty()) inner.front()->setCurrentIndex(j);
                const QMultiHash<QChar, QString> keys = visibleKeys(f);
                for (const QChar key : keys.uniqueKeys()) {
                    QVERIFY2(keys.count(key) == 1,
                             qPrintable(QString("page %1/%2: '%3' on %4")
                                            .arg(i)
                                            .arg(j)
                                            .arg(key)
                                            .arg(QStringList(keys.values(key)).join(", "))));
                }
            }
        }
        // The tabs are chosen by Ctrl+1 ... Ctrl+5.
        for (int i = 0; i < pages->count(); ++i) {
            QAction* go = f.window->menu().MenuView->actions().at(2 + i);
            QCOMPARE(go->shortcut(), QKeySequence(QString("Ctrl+%1").arg(i + 1)));
            go->trigger();
            QCOMPARE(pages->currentIndex(), i);
        }
        QCOMPARE(f.window->menu().ActionReplay->shortcut(), QKeySequence("F8"));

        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        pages->setCurrentIndex(2);
        pages->widget(2)->findChild<QTabWidget*>()->setCurrentIndex(0);
        const QChar generations = keyOf(f.find<QLabel>("LabelNbGeneration")->text());
        QVERIFY2(!generations.isNull(), qPrintable(f.find<QLabel>("LabelNbGeneration")->text()));
        QTest::keyClick(f.window.get(), Qt::Key(generations.toUpper().unicode()), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("NbGeneration"));
    }

    // Screen readers hear words, and every field one can change explains itself.
    void namesAreWordsAndFieldsHaveHints() {
        WindowFixture f;
        f.start();
        // An object name is what the code knows a control by ("EditRefreshRate"), no word to read out.
        QSet<QString> objectNames;
        for (const QObject* o : f.window->findChildren<QObject*>()) objectNames.insert(o->objectName());
        QStringList internal;
        QStringList unexplained;
        for (QWidget* w : f.window->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
            // Qt's own parts (the scroll buttons of a tab bar) and dialogs in windows of their own.
            if (qobject_cast<QTabBar*>(w->parentWidget()) || w->window() != f.window.get()) continue;
            const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                               qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) ||
                               qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QScrollArea*>(w) ||
                               (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->pixmap().isNull());
            if (!field) continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
            const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
            if (name.isEmpty() || objectNames.contains(name)) internal << w->objectName() + " (" + name + ")";
            const auto* box = qobject_cast<QLineEdit*>(w);
            const bool changeable = !qobject_cast<QScrollArea*>(w) && !(box && box->isReadOnly());
            if (changeable && w->toolTip().isEmpty()) unexplained << w->objectName();
        }
        QVERIFY2(internal.isEmpty(), qPrintable(internal.join(", ")));
        QVERIFY2(unexplained.isEmpty(), qPrintable(unexplained.join(", ")));
        for (const auto& [name, spoken] : {std::pair{"EditRefreshRate", "Refresh every (generations)"},
                                           std::pair{"TrackBarSelectTime", "Generation shown"},
                                           std::pair{"ImageImage", "Map of the drainage"}}) {
            QCOMPARE(QAccessible::queryAccessibleInterface(f.find<QWidget>(name))->text(QAccessible::Name),
                     QString(spoken));
        }
    }

    // 1024x768 at scale 1.5 leaves 683x512 pixels of the window's own: the window fits, its pages
    // scroll rather than cut their captions, and the map follows the size of its box.
    void theLayoutHoldsOnASmallScreen() {
        WindowFixture f;
        f.start();
        const QSize least = f.window->minimumSizeHint();
        QVERIFY2(least.width() <= 683 && least.height() <= 512,
                 qPrintable(QString("%1x%2").arg(least.width()).arg(least.height())));
        f.window->resize(683, 512);
        f.buildNetwork();
        auto* pages = f.find<QTabWidget>("PageControlImage");
        for (int i = 0; i < 4; ++i) {
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (auto* button : pages->widget(i)->findChildren<QPushButton*>()) {
                if (!button->isVisibleTo(f.window.get())) continue;
                QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                         qPrintable(button->objectName()));
            }
        }
        // The map keeps its ratio: it fills its box in one direction.
        const auto fills = [&f] {
            const QSize map = f.find<QLabel>("ImageImage")->size();
            const QSize box = f.find<QScrollArea>("ScrollBoxImage")->size();
            return map.width() <= box.width() && map.height() <= box.height() &&
                   (box.width() - map.width() <= 12 || box.height() - map.height() <= 12);
        };
        pages->setCurrentIndex(0);
        QTRY_VERIFY(fills());
        const QSize small = f.find<QLabel>("ImageImage")->size();
        f.window->resize(1600, 1000);
        qDebug() << small << f.window->size() << f.find<QScrollArea>("ScrollBoxImage")->size();
        QTest::qWait(500);
        qDebug() << f.find<QLabel>("ImageImage")->size() << f.window->size()
                 << f.find<QScrollArea>("ScrollBoxImage")->size();
        QTRY_VERIFY(fills() && f.find<QLabel>("ImageImage")->size() != small);
    }
};

}  // namespace vandrel::gui::test

QTEST_MAIN(vandrel::gui::test::MenusAndKeysTest)
#include "MenusAndKeysTest.moc"
