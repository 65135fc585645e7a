/*
 * Taps the program's log: the constructor replaces the log stream with one that writes through a
 * Tee, and the destructor puts the earlier stream back. Each finished line goes from the Tee to
 * take(), which keeps it in lines_ and, if it passes the filter, queues it in pending_. A
 * single-shot timer then moves the queue to the text box in one go. A new filter text bypasses the
 * queue and rebuilds the box from lines_.
 */
#include "gui/LogPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <streambuf>
#include <string>

#include "util/Log.h"

namespace vandrel::gui {

namespace {

// A long genetic run writes a few lines per replicate; the oldest go first beyond this.
constexpr qsizetype keptLines = 200000;
// The pane shows new lines in batches: a run that logs fast must not spend its time repainting.
constexpr int showDelayMs = 150;

}  // namespace

// Passes every byte on to the stream the log went to before, and each complete line to the pane.
class LogPane::Tee : public std::streambuf {
public:
    Tee(LogPane& pane, std::ostream& previous) : pane_(pane), previous_(previous) {}

protected:
    // The buffer sets no put area, so single characters arrive here and take the same path as
    // whole strings. An end-of-file argument carries no character; not_eof reports success without
    // writing.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        previous_.write(s, n);
        for (std::streamsize i = 0; i < n; ++i) {
            if (s[i] == '\n') {
                // Decoding waits for the newline: a UTF-8 character split between two writes is
                // whole again by then.
                pane_.take(QString::fromUtf8(line_.data(), static_cast<qsizetype>(line_.size())));
                line_.clear();
            } else {
                line_.push_back(s[i]);
            }
        }
        return n;
    }

public:
    QString openLine() const { return QString::fromUtf8(line_.data(), static_cast<qsizetype>(line_.size())); }

protected:
    int sync() override {
        previous_.flush();
        return 0;
    }

private:
    LogPane& pane_;
    std::ostream& previous_;
    std::string line_;
};

LogPane::LogPane(QWidget* parent) : QDockWidget("Log", parent) {
    setObjectName("DockLog");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    body->setObjectName("PanelLog");
    MemoLog = new QPlainTextEdit(body);
    MemoLog->setObjectName("MemoLog");
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setMaximumBlockCount(static_cast<int>(keptLines));
    MemoLog->setAccessibleName("Log");
    MemoLog->setToolTip(
        "What the program wrote to its log: the seed, the files written, warnings and errors.");
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    MemoLog->setFont(fixed);
    EditLogFilter = new QLineEdit(body);
    EditLogFilter->setObjectName("EditLogFilter");
    EditLogFilter->setClearButtonEnabled(true);
    EditLogFilter->setPlaceholderText("lines containing ...");
    EditLogFilter->setToolTip("Show only the lines of the log that contain this text (any case).");
    auto* caption = new QLabel("Filter:", body);
    caption->setBuddy(EditLogFilter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(caption);
    filterRow->addWidget(EditLogFilter, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(2, 2, 2, 2);
    column->addLayout(filterRow);
    column->addWidget(MemoLog, 1);
    setWidget(body);
    connect(EditLogFilter, &QLineEdit::textChanged, this, [this] { showAll(); });

    showTimer_ = new QTimer(this);
    showTimer_->setSingleShot(true);
    showTimer_->setInterval(showDelayMs);
    connect(showTimer_, &QTimer::timeout, this, [this] { showPending(); });

    // Read before setLogStream() below; afterwards logStream() would be the pane's own stream and
    // the Tee would feed itself.
    previous_ = &logStream();
    tee_ = std::make_unique<Tee>(*this, *previous_);
    stream_ = std::make_unique<std::ostream>(tee_.get());
    setLogStream(stream_.get());
}

// Restores the stream while stream_ and tee_ still exist, since members go only after this body.
// If another log stream has been set meanwhile, that one stays.
LogPane::~LogPane() {
    // Whatever writes to the log after the window is gone goes where it went before the window.
    if (&logStream() == stream_.get()) setLogStream(previous_);
}

void LogPane::take(const QString& text) {
    lines_.append(text);
    // One line comes in per call, so dropping one is enough to hold the limit.
    if (lines_.size() > keptLines) lines_.removeFirst();
    if (passes(text)) pending_.append(text);
    // A running timer is left alone; restarting it on each line would put the display off for as
    // long as lines keep coming.
    if (!showTimer_->isActive()) showTimer_->start();
}

bool LogPane::passes(const QString& line) const {
    const QString filter = EditLogFilter->text();
    return filter.isEmpty() || line.contains(filter, Qt::CaseInsensitive);
}

void LogPane::showPending() {
    if (pending_.isEmpty()) return;
    MemoLog->appendPlainText(pending_.join('\n'));
    pending_.clear();
}

void LogPane::showAll() {
    // Queued lines are in lines_ already and come back with the text set below; left in the queue
    // they would appear twice.
    pending_.clear();
    showTimer_->stop();
    MemoLog->setPlainText(shownLines().join('\n'));
    MemoLog->moveCursor(QTextCursor::End);
}

QStringList LogPane::lines() const {
    QStringList all = lines_;
    if (const QString open = tee_->openLine(); !open.isEmpty()) all.append(open);
    return all;
}

QStringList LogPane::shownLines() const {
    QStringList shown;
    for (const QString& line : lines()) {
        if (passes(line)) shown.append(line);
    }
    return shown;
}

void LogPane::setFilter(const QString& text) {
    // A changed text makes the line edit emit textChanged, which runs showAll(); the same text
    // again emits nothing.
    EditLogFilter->setText(text);
}

}  // namespace vandrel::gui
