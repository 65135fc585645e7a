// The log in the window: every line the program writes to its log stream also goes to a dockable,
// read-only, searchable pane, so that a window started from the desktop keeps its seed, output folder
// and warnings. The log keeps going where it went before (standard output, or a test's capture).
#pragma once

#include <QDockWidget>
#include <QStringList>
#include <memory>
#include <ostream>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace vandrel::gui {

class LogPane : public QDockWidget {
public:
    explicit LogPane(QWidget* parent);
    ~LogPane() override;
    LogPane(const LogPane&) = delete;
    LogPane& operator=(const LogPane&) = delete;

    // Every line written so far, the one still open included.
    QStringList lines() const;
    // The lines the pane shows: those that hold the filter's text (any case), or all of them.
    QStringList shownLines() const;
    void setFilter(const QString& text);

    QLineEdit* EditLogFilter = nullptr;
    QPlainTextEdit* MemoLog = nullptr;

private:
    class Tee;
    void take(const QString& text);
    void showPending();
    void showAll();
    bool passes(const QString& line) const;

    std::unique_ptr<Tee> tee_;
    std::unique_ptr<std::ostream> stream_;
    std::ostream* previous_ = nullptr;
    QStringList lines_;
    QString open_;         // the line being written
    QStringList pending_;  // complete lines not yet on the screen
    QTimer* showTimer_ = nullptr;
};

}  // namespace vandrel::gui
