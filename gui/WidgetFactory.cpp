/*
 * Builds the window's small controls and keeps line edits aligned with the gaps in captions. The
 * makers finish a control before handing it back, while nothing is connected to it yet, so setting
 * the defaults triggers no slot; a parent passed in owns the result. placeOnCaption alone has a
 * lasting effect: it leaves a CaptionFieldKeeper on the owner, which watches the owner's events
 * and works out the edit's place again from the caption text and the start that captionTextLeft
 * gives.
 */
#include "gui/WidgetFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

namespace vandrel::gui {

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, int width) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // Zero or less leaves the width to the layout; a positive width becomes both minimum and
    // maximum, which placeOnCaption has to lift again.
    if (width > 0) edit->setFixedWidth(width);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                        bool bold) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!hint.isEmpty()) button->setToolTip(hint);
    // Otherwise Enter in another field could press the button when it stands in a dialog.
    button->setAutoDefault(false);
    if (bold) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // Filling an empty combo box selects its first item, so index 0 is the default; an empty list
    // leaves -1.
    combo->addItems(items);
    return combo;
}

QLabel* makeCaption(QWidget* parent, const QString& text, QWidget* buddy, const char* name) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QLabel* makeValueLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGridLayout* compactGrid(QWidget* owner) {
    auto* grid = new QGridLayout(owner);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(4, 2, 4, 2);
    return grid;
}

QGroupBox* makeGroup(QWidget* parent, const QString& title, const char* name) {
    auto* group = new QGroupBox(title, parent);
    if (name) group->setObjectName(name);
    return group;
}

namespace {

// Where the caption's text starts inside its owner, for the three kinds of owner we put edits on.
int captionTextLeft(QWidget* owner, const QString& shownText) {
    const QFontMetrics metrics(owner->font());
    if (auto* box = qobject_cast<QCheckBox*>(owner)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left() + 1;
    }
    if (auto* button = qobject_cast<QPushButton*>(owner)) {
        // A button centres its caption: at 200 pixels wide with a text of 120, the text starts at
        // 40.
        return (button->width() - metrics.horizontalAdvance(shownText)) / 2;
    }
    auto* label = qobject_cast<QLabel*>(owner);
    return label ? label->contentsRect().left() + label->margin() : 0;
}

// Keeps the edit over the blanks whenever the owner is laid out again.
class CaptionFieldKeeper : public QObject {
public:
    CaptionFieldKeeper(QWidget* owner, QLineEdit* edit) : QObject(owner), owner_(owner), edit_(edit) {
        owner->installEventFilter(this);
    }

    void place() {
        QString text = owner_->property("text").toString();
        // A single & marks the access key and takes no room, so it must not be measured; of a
        // doubled && one is kept, as it is drawn.
        text.remove(QRegularExpression("&(?!&)"));
        // Only three blanks or more count as the gap, so ordinary word spacing is passed over;
        // without a gap the edit stays where it is.
        const QRegularExpression blanks(" {3,}");
        const auto match = blanks.match(text);
        if (!match.hasMatch()) return;
        const QFontMetrics metrics(owner_->font());
        const int left =
            captionTextLeft(owner_, text) + metrics.horizontalAdvance(text.left(match.capturedStart()));
        const int room = metrics.horizontalAdvance(match.captured());
        const int height = std::min(owner_->height(), edit_->sizeHint().height());
        // Two pixels stay free on each side: a gap of 60 starting at 100 gives an edit at 102, 56
        // wide. The width never falls below 24, even in a narrower gap.
        edit_->setGeometry(left + 2, (owner_->height() - height) / 2, std::max(room - 4, 24), height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                  event->type() == QEvent::FontChange)) {
            place();
        }
        // False lets the owner still handle the event itself.
        return false;
    }

private:
    QWidget* owner_;
    QLineEdit* edit_;
};

}  // namespace

void placeOnCaption(QWidget* owner, QLineEdit* edit) {
    edit->setParent(owner);
    // setGeometry keeps within a widget's size limits, so a width fixed earlier would win over the
    // measured gap.
    edit->setMinimumWidth(0);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    auto* keeper = new CaptionFieldKeeper(owner, edit);
    keeper->place();
}

}  // namespace vandrel::gui
