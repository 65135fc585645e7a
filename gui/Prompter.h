// Everything with which the window asks the user or the desktop: message boxes, file and colour
// dialogs, opening a file in its editor. Tests replace it with a scripted one.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace vandrel::gui {

struct FileDialogRequest {
    QString title;
    QString filter;         // in the "description|pattern|description|pattern" form
    QString defaultSuffix;  // without the point
    QString proposedName;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void message(const QString& text, const QString& caption) = 0;
    virtual bool okCancel(const QString& text, const QString& caption) = 0;
    // A question whose two buttons say what they do; true for `yes`.
    virtual bool choose(const QString& text, const QString& caption, const QString& /*yes*/,
                        const QString& /*no*/) {
        return okCancel(text, caption);
    }
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QColor> color(const QColor& initial) = 0;
    // Hands the file to the desktop's editor for its type; never waits for it. False when no program
    // could be started for it.
    virtual bool openInEditor(const QString& path) = 0;
    // The question before edits would be lost: save them, let them go, or stay.
    enum class Unsaved { Save, Discard, Cancel };
    virtual Unsaved unsavedEdits(const QString& text) = 0;
};

// The filter of a file dialog in Qt's form: "Text files (.txt)|*.txt|All files|*.*" becomes
// "Text files (.txt) (*.txt);;All files (*.*)".
QString qtFilter(const QString& pairs);

// Real dialogs on the screen, parented to the window.
class DesktopPrompter : public Prompter {
public:
    explicit DesktopPrompter(QWidget* parent) : parent_(parent) {}
    void message(const QString& text, const QString& caption) override;
    bool okCancel(const QString& text, const QString& caption) override;
    bool choose(const QString& text, const QString& caption, const QString& yes, const QString& no) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;
    std::optional<QColor> color(const QColor& initial) override;
    bool openInEditor(const QString& path) override;
    Unsaved unsavedEdits(const QString& text) override;

private:
    std::optional<QString> fileDialog(const FileDialogRequest& request, bool save);
    QWidget* parent_;
};

}  // namespace vandrel::gui
