// The settings fields of the window, driven by the rows of the project's fields: each row's control
// (found by its objectName) shows the value in the row's form and is read back from it. A text that
// cannot be read is never dropped: its control is marked, and the command that needed it stops with a
// message that names the field by its caption.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "util/TException.h"

class QWidget;

namespace vandrel {
struct SettingsRow;
struct TSettings;
}  // namespace vandrel

namespace vandrel::gui {

struct FieldProblem {
    const SettingsRow* row;
    QWidget* control;
    QString why;
};

// The pages whose controls show the project's fields.
QWidget* demographyPage(QWidget* window);
QWidget* geneticPage(QWidget* window);

// Shows the value of every row whose control lies under `page`, and clears the marks of those controls.
void showFields(QWidget* page, const TSettings& settings);

// Takes the value of every row whose control lies under `page`, in file order. At the first text that
// cannot be read storing stops (the fields before it keep their new values), and every field that
// cannot be read is marked and returned; the other fields of the page lose their marks. A text the
// window wrote for the value the field holds keeps that value, so that a rounded form (a mutation rate
// 0.00002 shown as 0.0000) never replaces it.
std::vector<FieldProblem> takeFields(QWidget* page, TSettings& settings);

// The caption a person reads for a control: its label's text, a check box's own text, else its
// accessible name.
QString captionOf(const QWidget* control);

// Marks a control as holding a value that cannot be used (a red frame, and the reason as its accessible
// description); an empty reason takes the mark away.
void markField(QWidget* control, const QString& why);
bool isMarked(const QWidget* control);

// A command that stops because fields cannot be read or used; the text names them.
class FieldsRefused : public TException {
public:
    using TException::TException;
};

// Throws FieldsRefused naming every marked field under `root` ("caption: why."), then what did not
// happen.
[[noreturn]] void refuseMarkedFields(const QWidget* root, const QString& notDone);

// Takes the fields of `page` into a copy of `settings`: the command that is about to start stops
// before it changes anything when one of them cannot be read.
void requireReadableFields(QWidget* page, const TSettings& settings, const QString& notDone);

}  // namespace vandrel::gui
