// Where the window keeps settings.ini: in the user's configuration folder ($XDG_CONFIG_HOME/vandrel,
// ~/.config/vandrel by default), so that starting the program in a project's folder leaves no file there.
#pragma once

#include <QString>

namespace vandrel::gui {

// The file the window writes.
QString windowSettingsPath();

// The file to read at start-up: the user's; while there is none yet, the settings.ini that versions
// before kept in the folder the program starts in (read once: the next save makes the user's, and the
// old file is never written or removed); empty when there is neither.
QString windowSettingsToRead();

// A project file named relative to the current folder, made absolute: the settings are read again from
// whatever folder the program starts in next time.
QString projectPathToKeep(const QString& projectFile);

}  // namespace vandrel::gui
