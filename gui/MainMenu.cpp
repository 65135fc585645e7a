/*
 * Builds the menu bar and ties its commands to buttons on the pages; it also stores the list of
 * recent projects and finds the user guide. pressing() makes an action that clicks a button and
 * records the pair in pressed_. An event filter on those buttons sees them turn enabled or
 * disabled, and follow() carries that over to the action. The pages must exist before the menu,
 * because the constructor reads their buttons and tabs.
 */
#include "gui/MainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

#include "gui/Pages.h"

namespace vandrel::gui {

namespace {

// Each call opens the settings anew; a change is written out at the latest when the returned
// object is destroyed, at the end of the statement that uses it.
QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "vandrel", "vandrel");
}

const char* const recentKey = "recentProjects";

}  // namespace

QStringList RecentProjects::list() const {
    return userSettings().value(recentKey).toStringList();
}

void RecentProjects::add(const QString& projectFile) {
    // A relative name is resolved against the current folder, so that must still be the folder the
    // name was meant for. Symbolic links are not resolved: two routes to one file make two
    // entries.
    const QString path = QFileInfo(projectFile).absoluteFilePath();
    QStringList projects = list();
    // A project already listed moves to the front instead of appearing twice: reopening the third
    // of eight leaves eight, while a ninth project pushes the oldest out.
    projects.removeAll(path);
    projects.prepend(path);
    while (projects.size() > kept) projects.removeLast();
    userSettings().setValue(recentKey, projects);
}

void RecentProjects::clear() {
    userSettings().remove(recentKey);
}

QString userGuidePath() {
    const QString program = QCoreApplication::applicationDirPath();
    // The installed guide wins over the one in the sources. canonicalFilePath() removes the "/../"
    // of the first candidate.
    for (const QString& candidate : {program + "/../" VANDREL_INSTALL_DOCDIR "/user-guide.md",
                                     QStringLiteral(VANDREL_SOURCE_DOCS "/user-guide.md")}) {
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

MainMenu::MainMenu(QMainWindow* window, Pages& pages, QAction* logToggle) : QObject(window) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName("MenuBar");
    const FilePage& f = pages.file;
    const DemographyPage& d = pages.demography;
    const GeneticPage& g = pages.genetic;

    MenuFile = bar->addMenu("File");
    MenuFile->setObjectName("MenuFile");
    ActionOpen = pressing(MenuFile, "&Open project...", QKeySequence::Open, {f.OpenSettingsBitBtn});
    MenuRecent = MenuFile->addMenu("Open &recent");
    MenuRecent->setObjectName("MenuRecent");
    connect(MenuRecent, &QMenu::aboutToShow, this, [this] { fillRecent(); });
    ActionReload = pressing(MenuFile, "Re&load project", {}, {f.LoadSettingsBitBtn});
    ActionEditProject = pressing(MenuFile, "&Edit project file", {}, {f.Button_ViewSettingsFile});
    MenuFile->addSeparator();
    ActionSave = pressing(MenuFile, "&Save project", QKeySequence::Save, {f.SaveSettingsBitBtn});
    ActionSaveAs =
        pressing(MenuFile, "Save project &as...", QKeySequence("Ctrl+Shift+S"), {f.SaveSettingsAsBitBtn});
    MenuFile->addSeparator();
    ActionQuit = pressing(MenuFile, "&Quit", QKeySequence("Ctrl+Q"), {f.BitBtnExit});

    MenuRun = bar->addMenu("Run");
    MenuRun->setObjectName("MenuRun");
    ActionBuildNetwork = pressing(MenuRun, "&Build network", QKeySequence("F5"), {d.LoadData});
    ActionSimulateDemography = pressing(MenuRun, "Simulate &demography", QKeySequence("F6"), {d.RunSimul});
    ActionSimulateGenetics =
        pressing(MenuRun, "Simulate &genetics", QKeySequence("F7"), {g.BitBtnSimulateGenetics});
    ActionStop =
        pressing(MenuRun, "&Stop", QKeySequence("Esc"), {d.BitBtnStopDemography, g.BitBtnStopGenetics});
    // The replay's button under the slider has no room for a caption with a key.
    ActionReplay = pressing(MenuRun, "&Replay the history", QKeySequence("F8"), {pages.lower.BitBtnPlay});
    MenuRun->addSeparator();
    ActionLoadDrainage = pressing(MenuRun, "&Load drainage", {}, {pages.network.BitBtnResizeGetWorld});

    MenuView = bar->addMenu("View");
    MenuView->setObjectName("MenuView");
    logToggle->setText("&Log");
    logToggle->setShortcut(QKeySequence("Ctrl+L"));
    MenuView->addAction(logToggle);
    MenuView->addSeparator();
    for (int i = 0; i < pages.PageControlImage.count(); ++i) {
        QString caption = pages.PageControlImage.tabText(i);
        caption.remove(QRegularExpression("&(?!&)"));
        QAction* go = MenuView->addAction(caption);
        // Tab 0 gets Ctrl+1, tab 1 Ctrl+2. The index is fixed when the menu is built, so the tabs
        // must keep their order afterwards.
        go->setShortcut(QKeySequence(QString("Ctrl+%1").arg(i + 1)));
        QTabWidget* tabs = &pages.PageControlImage;
        connect(go, &QAction::triggered, tabs, [tabs, i] { tabs->setCurrentIndex(i); });
    }

    MenuHelp = bar->addMenu("Help");
    MenuHelp->setObjectName("MenuHelp");
    ActionUserGuide = MenuHelp->addAction("&User guide");
    ActionUserGuide->setShortcut(QKeySequence::HelpContents);
    ActionAbout = MenuHelp->addAction("&About Vandrel");
}

QAction* MainMenu::pressing(QMenu* menu, const QString& text, const QKeySequence& keys,
                            std::vector<QAbstractButton*> buttons) {
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    if (!buttons.empty()) action->setToolTip(buttons.front()->toolTip());
    // The lambda takes its own copy of the buttons, so the list can be moved into pressed_ below;
    // the filter loop has to run before that move. At most one button is clicked: Stop presses the
    // demography's button if that is enabled, otherwise the genetics' one.
    connect(action, &QAction::triggered, this, [buttons] {
        for (QAbstractButton* button : buttons) {
            if (button->isEnabled()) {
                button->click();
                return;
            }
        }
    });
    for (QAbstractButton* button : buttons) button->installEventFilter(this);
    pressed_.emplace_back(action, std::move(buttons));
    // Sets the first state; the action must be in pressed_ by now, or follow() would not find it.
    follow(action);
    return action;
}

void MainMenu::follow(QAction* action) {
    for (const auto& [a, buttons] : pressed_) {
        if (a != action) continue;
        bool any = false;
        for (const QAbstractButton* button : buttons) any = any || button->isEnabled();
        a->setEnabled(any);
    }
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event after the state has changed, also when a parent widget is switched, so
    // follow() reads the new state. The loop goes on after a hit because one button may serve
    // several actions.
    if (event->type() == QEvent::EnabledChange) {
        for (const auto& [action, buttons] : pressed_) {
            for (const QAbstractButton* button : buttons) {
                if (button == watched) follow(action);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainMenu::fillRecent() {
    // The list is rebuilt each time the menu opens; clear() also deletes the old items, which
    // belong to this menu.
    MenuRecent->clear();
    const QStringList projects = RecentProjects().list();
    for (int i = 0; i < projects.size(); ++i) {
        const QString path = projects[i];
        QAction* item =
            MenuRecent->addAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        connect(item, &QAction::triggered, this, [this, path] {
            if (openRecent_) openRecent_(path);
        });
    }
    if (projects.isEmpty()) MenuRecent->addAction("(none)")->setEnabled(false);
}

}  // namespace vandrel::gui
