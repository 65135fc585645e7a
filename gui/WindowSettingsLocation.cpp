#include "gui/WindowSettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vandrel::gui {

QString windowSettingsPath() {
    // The generic location, not the application's own: it does not depend on the name a test program
    // or a renamed binary runs under.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vandrel/settings.ini";
}

QString windowSettingsToRead() {
    const QString own = windowSettingsPath();
    if (QFileInfo(own).isFile()) return own;
    const QString old = QDir::current().filePath("settings.ini");
    if (QFileInfo(old).isFile()) return old;
    return {};
}

QString projectPathToKeep(const QString& projectFile) {
    if (projectFile.isEmpty()) return projectFile;
    return QFileInfo(projectFile).absoluteFilePath();
}

}  // namespace vandrel::gui
