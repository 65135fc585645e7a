// Names for assistive tools on the fields that have no caption of their own, and which controls
// share the letters of access keys.
#pragma once

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace vandrel::gui {

// A line edit, drop-down, slider or scroll box that no caption label names gets the first words of its
// hint as accessible name, or its object name when it has no hint.
void nameUncaptionedFields(QWidget* root);

// The controls of a page that are shown together: those outside its inner pages (if any) with the
// controls of each inner page in turn. An access key is unique among the controls shown together.
struct KeyScopes {
    std::vector<QWidget*> common;
    std::vector<std::vector<QWidget*>> pages;
};
KeyScopes keyScopes(QWidget* page);

// A caption takes an access key when it names a field one can change; read-only counters need none.
bool needsKey(const QLabel* caption);

// A new caption for a label that keeps the label's access key where the new text has that letter.
void setCaptionKeepingKey(QLabel* label, const QString& caption);

}  // namespace vandrel::gui
