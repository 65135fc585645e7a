// Commands on the project file and the input files: load, open, save, save as, edit and browse.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "core/World.h"
#include "gui/CoreFacade.h"
#include "gui/EditorLaunch.h"
#include "gui/FieldInput.h"
#include "gui/KeepCurrentFolder.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui {

namespace {

// Both pages are taken, so that every field that cannot be read is marked and named at once.
void takeFieldsForSaving(TKorvathForm& window) {
    // Two variables, because || between the calls themselves would skip the genetic page once the
    // demography page had failed.
    const bool demography = window.updateNumericSettings();
    const bool genetics = window.updateNumericGeneticSettings();
    if (!demography || !genetics) refuseMarkedFields(&window, "The project file was not saved.");
}

}  // namespace

namespace {

const char* const projectFilter = "Text files (.txt)|*.txt|All files|*.*";
const char* const settingsSaveFilter = "Text files (.txt)|*.txt|All Files (*.*)|*.*";
const char* const inputFileFilter = "Text files (.txt)|*.txt|All Files (*.*)|*.*";
const char* const sampleFileFilter = "Genetic simulation parameters (*.sam)|*.sam|All files (*.*)|*.*";

// The chosen path with the first occurrence of the project folder taken out.
QString withoutProjectFolder(QString path) {
    const QString folder = QString::fromStdString(projectFolder());
    if (!folder.isEmpty()) {
        // With the folder "/data/run/", "/data/run/maps/a.txt" becomes "maps/a.txt"; a path that
        // does not contain the folder comes back unchanged.
        const qsizetype at = path.indexOf(folder);
        if (at >= 0) path.remove(at, folder.size());
    }
    return path;
}

}  // namespace

void TKorvathForm::LoadSettingsBitBtnClick() {
    runCommand([this] {
        runControl_.refuseIfRunning();
        if (loadProject()) projectLoaded();
    });
}

void TKorvathForm::OpenSettingsBitBtnClick() {
    runCommand([this] {
        runControl_.refuseIfRunning();
        // Asked before the dialog opens: a false answer ends the command with the name box and the
        // loaded project untouched.
        if (!settleUnsavedEdits()) return;
        std::optional<QString> chosen;
        {
            // The inner block limits keep to the dialog and the name box; it is destroyed before
            // loadProject() runs.
            KeepCurrentFolder keep;
            chosen = prompter_->openFile({"Open", projectFilter, "txt", "settings.txt"});
            if (chosen) ui_.file.EditinputProjectFileName->setText(*chosen);
        }
        if (chosen && loadProject()) projectLoaded();
    });
}

// Writes world_->settings, not the boxes, so the callers take the fields first. Opening the file
// already empties an existing one, which is another reason to call this only after the fields have
// been accepted. False when the file cannot be opened or the stream has failed by the end.
bool TKorvathForm::writeProjectFile(const QString& name) {
    std::ofstream out(name.toStdString(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    world_->settings.writeSettings(out);
    // Flushed here so that an error on the last buffered text, such as a full disk, reaches the
    // result; in the stream's destructor it would go unnoticed.
    return static_cast<bool>(out.flush());
}

void TKorvathForm::SaveSettingsBitBtnClick() {
    runCommand([this] {
        runControl_.refuseIfRunning();
        takeFieldsForSaving(*this);
        const QString name = ui_.file.EditinputProjectFileName->text();
        if (!writeProjectFile(name)) {
            prompter_->message("The project file " + name + " could not be written.", "ERROR: project file");
            return;
        }
        // A saved project takes the same way back into the window as an opened one, through
        // loadProject() and projectLoaded().
        if (loadProject()) projectLoaded();
    });
}

void TKorvathForm::SaveSettingsasBitBtnClick() {
    runCommand([this] {
        runControl_.refuseIfRunning();
        KeepCurrentFolder keep;
        // The fields come before the dialog, so the user does not choose a name for a project that
        // cannot be saved yet.
        takeFieldsForSaving(*this);
        const auto chosen = prompter_->saveFile({"Save Settings to text", settingsSaveFilter, "txt", {}});
        if (!chosen) return;
        if (!writeProjectFile(*chosen)) {
            prompter_->message("The project file " + *chosen + " could not be written.",
                               "ERROR: project file");
            return;
        }
        // The box takes the new name only after a successful write; a cancelled dialog or a failed
        // write leaves the former name standing.
        ui_.file.EditinputProjectFileName->setText(*chosen);
        if (loadProject()) projectLoaded();
    });
}

void TKorvathForm::openInEditor(const QString& name) {
    // The qualifier selects the free function; without it the name would find this member, which
    // takes no prompter.
    gui::openInEditor(*prompter_, name);
}

void TKorvathForm::Button_ViewSettingsFileClick() {
    runCommand([this] { openInEditor(ui_.file.EditinputProjectFileName->text()); });
}

void TKorvathForm::browseFile(QLineEdit* box) {
    runCommand([this, box] {
        KeepCurrentFolder keep;
        // The box's present text is the proposed name, so the dialog can start from the file
        // already entered.
        const auto chosen = prompter_->openFile({"Open", inputFileFilter, "Text", box->text()});
        if (chosen) box->setText(withoutProjectFolder(*chosen));
    });
}

void TKorvathForm::OnClickButtonSimParamInputFile() {
    runCommand([this] {
        KeepCurrentFolder keep;
        const auto chosen = prompter_->openFile({"Open", sampleFileFilter, {}, {}});
        if (chosen) ui_.genetic.EditInputFileNameCoalSims->setText(withoutProjectFolder(*chosen));
    });
}

}  // namespace vandrel::gui
