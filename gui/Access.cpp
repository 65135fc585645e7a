// Keyboard and assistive access: an access key on every caption, and a name on every field that has
// no caption to take one from.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>

#include "gui/Access.h"
#include "gui/Controls.h"
#include "gui/Pages.h"

namespace vandrel::gui {

namespace {

const QRegularExpression accessKey("(^|[^&])&([^&])");

// Marks the first letter of `text` that no other caption of the scope uses; a caption that already
// has its key keeps it.
QString withAccessKey(const QString& text, QSet<QChar>& used) {
    const auto match = accessKey.match(text);
    if (match.hasMatch()) {
        used.insert(match.captured(2).front().toLower());
        return text;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toLower();
        if (!c.isLetterOrNumber() || used.contains(c) || (i > 0 && text[i - 1] == '&')) continue;
        used.insert(c);
        return text.left(i) + '&' + text.mid(i);
    }
    return text;
}

void keysForTabs(QTabWidget* tabs, QSet<QChar>& used) {
    for (int i = 0; i < tabs->count(); ++i) tabs->setTabText(i, withAccessKey(tabs->tabText(i), used));
}

void keysForScope(QWidget* scope, QSet<QChar> used) {
    for (auto* tabs : scope->findChildren<QTabWidget*>()) keysForTabs(tabs, used);
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
            button->setText(withAccessKey(button->text(), used));
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            label->setText(withAccessKey(label->text(), used));
        }
    }
}

}  // namespace

void assignAccessKeys(Controls& controls) {
    QSet<QChar> mainKeys;
    keysForTabs(controls.PageControlImage, mainKeys);
    for (int i = 0; i < controls.PageControlImage->count(); ++i) {
        keysForScope(controls.PageControlImage->widget(i), mainKeys);
    }
    keysForScope(controls.lower.ScrollBoxImage->parentWidget(), mainKeys);
}

void nameUncaptionedFields(QWidget* root) {
    QSet<QWidget*> captioned;
    for (auto* label : root->findChildren<QLabel*>()) {
        if (label->buddy()) captioned.insert(label->buddy());
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSlider*>(w) || qobject_cast<QScrollArea*>(w);
        if (field && !captioned.contains(w) && w->accessibleName().isEmpty() && !w->objectName().isEmpty()) {
            w->setAccessibleName(w->objectName());
        }
    }
}

}  // namespace vandrel::gui
