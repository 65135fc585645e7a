// The "Edit" buttons: a file handed to the desktop's editor by its absolute path, and a box when that
// cannot happen, so that a click never ends in silence.
#pragma once

#include <QString>

namespace vandrel::gui {

class Prompter;

// A relative `name` is taken from the current folder, where the window reads its project: the desktop
// would otherwise get a relative file URL and open nothing.
void openInEditor(Prompter& prompter, const QString& name);

}  // namespace vandrel::gui
