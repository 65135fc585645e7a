// Small makers for the window's controls: every control gets its objectName, caption, hint and default
// in one call, so that the page builders read like the layout they build.
#pragma once

#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vandrel::gui {

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, int width = 64);
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = {},
                        bool bold = false);
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, bool checked = false);
QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items);
// A caption in front of a field; the field becomes its buddy, so the caption names the field for
// assistive tools and its access key reaches it.
QLabel* makeCaption(QWidget* parent, const QString& text, QWidget* buddy, const char* name = nullptr);
QLabel* makeValueLabel(QWidget* parent, const char* name, const QString& text);
// A grid with the small margins and spacing of the settings pages.
QGridLayout* compactGrid(QWidget* owner);
QGroupBox* makeGroup(QWidget* parent, const QString& title, const char* name = nullptr);

// Puts `edit` on top of the run of blanks inside the caption of `owner` (a button, check box or
// label), where the caption leaves room for it, and keeps it there when the owner changes size.
void placeOnCaption(QWidget* owner, QLineEdit* edit);

}  // namespace vandrel::gui
