// The window's caption: the program with the version that `--version` gives (its major and minor
// number), then the project file.
#pragma once

#include <QString>

namespace vandrel::gui {

inline QString windowCaption() {
    return "Vandrel " + QString(VANDREL_VERSION).section('.', 0, 1);
}

inline QString windowCaption(const QString& projectFile) {
    return windowCaption() + " - " + projectFile;
}

}  // namespace vandrel::gui
