// Names for assistive tools on the fields that have no caption of their own.
#pragma once

class QWidget;

namespace vandrel::gui {

// A line edit, drop-down, slider or scroll box that no caption label names gets its object name as
// accessible name.
void nameUncaptionedFields(QWidget* root);

}  // namespace vandrel::gui
