// A prompter for tests: records every box and request, and answers from queues the test fills.
#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "gui/Prompter.h"

namespace vandrel::gui::test {

// Plays the user behind the Prompter interface, so code that opens boxes and dialogs runs without
// blocking. Most calls leave a record in a list the test reads afterwards and return a preset
// reply; a colour request leaves none. Opening and saving draw on one queue of file answers, in
// call order, while the plain replies such as answerOk stand until the test changes them.
struct Box {
    QString text;
    QString caption;
};

class ScriptedPrompter : public Prompter {
public:
    void message(const QString& text, const QString& caption) override { boxes.push_back({text, caption}); }
    bool okCancel(const QString& text, const QString& caption) override {
        boxes.push_back({text, caption});
        return answerOk;
    }
    std::optional<QString> openFile(const FileDialogRequest& request) override { return answer(request); }
    std::optional<QString> saveFile(const FileDialogRequest& request) override { return answer(request); }
    std::optional<QColor> color(const QColor&) override {
        if (colorAnswers.empty()) return std::nullopt;
        const QColor chosen = colorAnswers.front();
        colorAnswers.pop_front();
        return chosen;
    }
    bool openInEditor(const QString& path) override {
        editorRequests << path;
        return editorOpens;
    }
    Unsaved unsavedEdits(const QString& text) override {
        unsavedQuestions << text;
        return unsavedAnswer;
    }

    // Both strings must match exactly and in the same box; for a partial text or the order of the
    // boxes, read the list itself.
    bool hasBox(const QString& text, const QString& caption) const {
        for (const Box& box : boxes) {
            if (box.text == text && box.caption == caption) return true;
        }
        return false;
    }

    bool answerOk = true;
    bool editorOpens = true;                         // false: the desktop finds no program for the file
    std::deque<std::optional<QString>> fileAnswers;  // an empty answer cancels the dialog
    std::deque<QColor> colorAnswers;                 // none left: the colour dialog is cancelled
    std::vector<FileDialogRequest> fileRequests;
    std::vector<Box> boxes;
    QStringList editorRequests;
    Unsaved unsavedAnswer = Unsaved::Discard;
    QStringList unsavedQuestions;

private:
    // The request is recorded before the queue is looked at, so a cancelled dialog still counts.
    // An empty queue and a queued nullopt both cancel, but only the second uses up an entry.
    std::optional<QString> answer(const FileDialogRequest& request) {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        auto chosen = fileAnswers.front();
        fileAnswers.pop_front();
        return chosen;
    }
};

}  // namespace vandrel::gui::test
