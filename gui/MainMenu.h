// The window's menu bar: File, Run, View and Help with the usual shortcuts. Each command of a page's
// button is an action that presses that button, so that it is offered exactly when the button is.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QMainWindow;
class QMenu;

namespace vandrel::gui {

struct Pages;

// The projects opened last, newest first, kept in the user's configuration (QSettings).
class RecentProjects {
public:
    static constexpr int kept = 8;
    QStringList list() const;
    // Puts the project (by its absolute path) first.
    void add(const QString& projectFile);
    void clear();
};

class MainMenu : public QObject {
public:
    MainMenu(QMainWindow* window, Pages& pages, QAction* logToggle);

    QMenu* MenuFile = nullptr;
    QMenu* MenuRun = nullptr;
    QMenu* MenuView = nullptr;
    QMenu* MenuHelp = nullptr;
    QMenu* MenuRecent = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionReload = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionSaveAs = nullptr;
    QAction* ActionEditProject = nullptr;
    QAction* ActionQuit = nullptr;
    QAction* ActionBuildNetwork = nullptr;
    QAction* ActionSimulateDemography = nullptr;
    QAction* ActionSimulateGenetics = nullptr;
    QAction* ActionLoadDrainage = nullptr;
    QAction* ActionStop = nullptr;
    QAction* ActionReplay = nullptr;
    QAction* ActionUserGuide = nullptr;
    QAction* ActionAbout = nullptr;

    // The recent projects' menu; choosing one calls `open` with its path.
    void onRecent(std::function<void(const QString&)> open) { openRecent_ = std::move(open); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* pressing(QMenu* menu, const QString& text, const QKeySequence& keys,
                      std::vector<QAbstractButton*> buttons);
    void follow(QAction* action);
    void fillRecent();

    // Each action and the buttons it presses (the first enabled one); it is offered while one is.
    std::vector<std::pair<QAction*, std::vector<QAbstractButton*>>> pressed_;
    std::function<void(const QString&)> openRecent_;
};

// The user guide on this machine (installed or beside the sources), or an empty string.
QString userGuidePath();

}  // namespace vandrel::gui
