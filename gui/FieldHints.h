// Short explanations of the window's fields, shown as tooltips and read by screen readers as their
// descriptions.
#pragma once

class QWidget;

namespace vandrel::gui {

// Gives each control under `root` that has no tooltip of its own the explanation of its field.
void giveFieldHints(QWidget* root);

}  // namespace vandrel::gui
