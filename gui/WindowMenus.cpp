// The menu bar, the log pane, the seed in the status bar, and the guard over edits not yet saved:
// the caption's modified marker and the question before they would be lost.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <cstring>

#include "core/World.h"
#include "gui/LogPane.h"
#include "gui/MainMenu.h"
#include "gui/TKorvathForm.h"
#include "util/Log.h"

namespace vandrel::gui {

namespace {

// Below this height of screen (in the window's pixels) the log starts hidden: the map needs the room.
constexpr int roomForTheLog = 900;
// After the caption while the fields hold edits not saved.
const char* const editedMark = " *";

}  // namespace

// Builds the log pane first, because the menu takes over the pane's toggle action, and adds the
// seed panel last. The handlers reach the prompter through the window when they run, so one set
// later by setPrompter is the one they use.
void TKorvathForm::buildMenus() {
    log_ = new LogPane(this);
    addDockWidget(Qt::BottomDockWidgetArea, log_);
    const QScreen* shownOn = QWidget::screen();
    const bool roomy = shownOn && shownOn->availableGeometry().height() >= roomForTheLog;
    // A stored choice wins; the screen's height only supplies the default. With nothing stored,
    // 1040 free pixels show the log and 860 hide it, as does an unknown screen.
    log_->setVisible(QSettings(QSettings::IniFormat, QSettings::UserScope, "vandrel", "vandrel")
                         .value("logShown", roomy)
                         .toBool());
    // triggered comes from the user picking the action, not from setVisible above, so the default
    // for this screen is not stored as if it had been chosen.
    connect(log_->toggleViewAction(), &QAction::triggered, this, [](bool shown) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "vandrel", "vandrel")
            .setValue("logShown", shown);
    });

    menu_ = new MainMenu(this, ui_, log_->toggleViewAction());
    connect(menu_->ActionUserGuide, &QAction::triggered, this, [this] {
        const QString guide = userGuidePath();
        if (guide.isEmpty()) {
            prompter_->message(
                "The user guide is not installed on this computer. It is docs/user-guide.md "
                "in Vandrel's sources.",
                "Vandrel");
        } else {
            prompter_->openInEditor(guide);
        }
    });
    connect(menu_->ActionAbout, &QAction::triggered, this, [this] {
        prompter_->message(QString("Vandrel %1\nPopulation history along river drainages: demography forward "
                                   "in time, genes backward.\n\nSeed of this window's random stream: %2")
                               .arg(VANDREL_VERSION)
                               .arg(seed_),
                           "About Vandrel");
    });
    // The question must come before the new name enters the box: settleUnsavedEdits reads the box
    // to name the project the edits belong to. With the order reversed it would offer to save them
    // to the project about to be opened.
    menu_->onRecent([this](const QString& project) {
        runCommand([this, project] {
            runControl_.refuseIfRunning();
            if (!settleUnsavedEdits()) return;
            ui_.file.EditinputProjectFileName->setText(project);
            if (loadProject()) projectLoaded();
        });
    });

    // A caption set anew (a project loaded or not found) keeps the marker of edits not saved.
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        // Setting the title here emits the signal again; the test for the marker ends that second
        // round.
        if (edited_ && !title.endsWith(editedMark)) setWindowTitle(title + editedMark);
    });

    auto* seedPanel = new QLabel(QString(" seed %1 ").arg(seed_), statusBar());
    seedPanel->setObjectName("StatusSeed");
    // One arg call fills both places marked %1.
    seedPanel->setToolTip(QString("The seed of the random stream: vandrel --seed %1 repeats the runs of this "
                                  "window, vandrel-batch --seed %1 a run of the same project.")
                              .arg(seed_));
    seedPanel->setFrameShape(QFrame::StyledPanel);
    statusBar()->addPermanentWidget(seedPanel);
    logStream() << "Seed of the random stream: " << seed_ << " (vandrel --seed " << seed_
                << " repeats the runs of this window)" << std::endl;
}

// Listens only to signals of user actions (textEdited, activated, clicked), so values that code
// puts into the fields with setText, setCurrentIndex or setChecked do not count as edits. The
// controls are looked up once, so the pages must be complete before this runs.
void TKorvathForm::watchEdits() {
    const auto edited = [this] { showEdited(true); };
    for (QWidget* page : {static_cast<QWidget*>(&ui_.demography), static_cast<QWidget*>(&ui_.genetic)}) {
        for (auto* box : page->findChildren<QLineEdit*>()) {
            if (!box->isReadOnly()) connect(box, &QLineEdit::textEdited, this, edited);
        }
        for (auto* list : page->findChildren<QComboBox*>())
            connect(list, &QComboBox::activated, this, edited);
        for (auto* button : page->findChildren<QAbstractButton*>()) {
            // Plain push buttons are left out: a click on them changes no setting, while check
            // boxes and radio buttons hold one.
            if (button->isCheckable()) connect(button, &QAbstractButton::clicked, this, edited);
        }
    }
}

void TKorvathForm::showEdited(bool edited) {
    // Set before the title: the handler on windowTitleChanged reads edited_ and would put the
    // marker straight back when it is being cleared.
    edited_ = edited;
    QString title = windowTitle();
    // Taking the old marker off first keeps it from doubling: "River *" becomes "River", then gets
    // one marker or none.
    if (title.endsWith(editedMark)) title.chop(qsizetype(std::strlen(editedMark)));
    setWindowTitle(edited ? title + editedMark : title);
}

// Expects the name box to hold the project just read, since that text is what enters the recent
// list.
void TKorvathForm::projectLoaded() {
    showEdited(false);
    RecentProjects().add(ui_.file.EditinputProjectFileName->text());
}

bool TKorvathForm::settleUnsavedEdits() {
    if (!edited_) return true;
    const QString project = QFileInfo(ui_.file.EditinputProjectFileName->text()).fileName();
    switch (prompter_->unsavedEdits("The settings were edited since they were last saved.\nSave them to " +
                                    project + "?")) {
        case Prompter::Unsaved::Save:
            SaveSettingsBitBtnClick();
            // A save that did not go through leaves edited_ set, and the answer is then no, so the
            // caller does not replace fields that are still unsaved.
            return !edited_;
        case Prompter::Unsaved::Discard:
            // edited_ stays set here; the marker goes when the caller has loaded the next project
            // and calls projectLoaded.
            return true;
        case Prompter::Unsaved::Cancel:
            break;
    }
    return false;
}

}  // namespace vandrel::gui
