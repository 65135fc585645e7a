/*
 * Puts the window's questions on the screen as modal Qt dialogs and turns the answers into plain
 * values: a bool, an optional that is empty after a cancel, or an Unsaved choice. openFile() and
 * saveFile() share fileDialog(), which passes the filter through qtFilter() and treats the two
 * differently only in the accept and file modes. The parent widget is the only state kept between
 * calls.
 */
#include "gui/Prompter.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace vandrel::gui {

QString qtFilter(const QString& pairs) {
    const QStringList parts = pairs.split('|');
    QStringList filters;
    // Parts are taken two at a time, so a last description without a pattern is dropped: "A|*.a|B"
    // gives "A (*.a)". An empty string gives an empty filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        // Qt separates patterns by blanks: "*.txt;*.sam" becomes "*.txt *.sam".
        patterns.replace(';', ' ');
        // Qt reads the patterns from the last parentheses; a description that already ends with them
        // stays as it is.
        if (description.endsWith("(" + patterns + ")")) {
            filters << description;
        } else {
            // "Text files (.txt)" with the pattern "*.txt" comes here, since "(.txt)" is not
            // "(*.txt)".
            filters << description + " (" + patterns + ")";
        }
    }
    return filters.join(";;");
}

void DesktopPrompter::message(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool DesktopPrompter::okCancel(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    return box.exec() == QMessageBox::Ok;
}

bool DesktopPrompter::choose(const QString& text, const QString& caption, const QString& yes,
                             const QString& no) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent_);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    // The `no` button is the default, so Enter pressed in haste does not agree to anything.
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    // The buttons are custom ones, for which the result of exec() is no standard button; the
    // clicked button itself is compared.
    return box.clickedButton() == yesButton;
}

std::optional<QString> DesktopPrompter::fileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(parent_, request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filter.isEmpty()) dialog.setNameFilter(qtFilter(request.filter));
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty()) {
        const QFileInfo proposed(request.proposedName);
        // A bare name such as "settings.txt" has the path "." and leaves the dialog's starting
        // folder alone; "maps/a.txt" moves it to that folder, made absolute.
        if (proposed.path() != ".") dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> DesktopPrompter::openFile(const FileDialogRequest& request) {
    return fileDialog(request, false);
}

std::optional<QString> DesktopPrompter::saveFile(const FileDialogRequest& request) {
    return fileDialog(request, true);
}

std::optional<QColor> DesktopPrompter::color(const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent_);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

bool DesktopPrompter::openInEditor(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Prompter::Unsaved DesktopPrompter::unsavedEdits(const QString& text) {
    QMessageBox box(QMessageBox::Warning, "Vandrel", text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            return Unsaved::Save;
        case QMessageBox::Discard:
            return Unsaved::Discard;
        // Closing the box or pressing Escape also ends here, so edits are dropped only on an
        // explicit Discard.
        default:
            return Unsaved::Cancel;
    }
}

}  // namespace vandrel::gui
