/*
 * Checks a file name and passes its absolute path to the prompter; an empty name, a missing file
 * and a failed opening each end in one message box.
 */
#include "gui/EditorLaunch.h"

#include <QFileInfo>

#include "gui/Prompter.h"

namespace vandrel::gui {

void openInEditor(Prompter& prompter, const QString& name) {
    if (name.isEmpty()) {
        prompter.message("Error when opening " + name, "ERROR");
        return;
    }
    const QFileInfo file(name);
    const QString path = file.absoluteFilePath();
    // A folder is refused here too.
    if (!file.isFile()) {
        prompter.message("Error when opening " + path + ": there is no such file.", "ERROR");
        return;
    }
    if (!prompter.openInEditor(path)) {
        prompter.message("Error when opening " + path + ": the desktop has no program that opens it.",
                         "ERROR");
    }
}

}  // namespace vandrel::gui
