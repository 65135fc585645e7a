// Keyboard and assistive access: an access key on every caption, and a name on every field that has
// no caption to take one from.
#include "gui/Access.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <vector>

#include "gui/Pages.h"

namespace vandrel::gui {

namespace {

QString withKeyOn(const QString& text, QChar letter) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].toLower() == letter) return text.left(i) + '&' + text.mid(i);
    }
    return text;
}

// Pairs captions with letters so that as many captions as possible get a key of their own
// (augmenting paths: a caption may take a letter from another that can move to a free one).
class KeyMatching {
public:
    KeyMatching(const std::vector<QString>& captions, const QSet<QChar>& used) {
        for (const QString& text : captions) {
            std::vector<QChar> letters;
            for (const QChar c : text) {
                const QChar letter = c.toLower();
                if (c.isLetterOrNumber() && !used.contains(letter) &&
                    std::find(letters.begin(), letters.end(), letter) == letters.end()) {
                    letters.push_back(letter);
                }
            }
            choices_.push_back(letters);
        }
        for (std::size_t i = 0; i < captions.size(); ++i) {
            QSet<QChar> seen;
            place(i, seen);
        }
    }

    // The key of caption i, or a null character when none was left for it.
    QChar keyOf(std::size_t i) const {
        for (auto it = owner_.begin(); it != owner_.end(); ++it) {
            if (it.value() == i) return it.key();
        }
        return {};
    }

private:
    bool place(std::size_t i, QSet<QChar>& seen) {
        for (const QChar letter : choices_[i]) {
            if (seen.contains(letter)) continue;
            seen.insert(letter);
            if (!owner_.contains(letter) || place(owner_.value(letter), seen)) {
                owner_.insert(letter, i);
                return true;
            }
        }
        return false;
    }

    QHash<QChar, std::size_t> owner_;
    std::vector<std::vector<QChar>> choices_;
};

}  // namespace

bool needsKey(const QLabel* caption) {
    const auto* box = qobject_cast<const QLineEdit*>(caption->buddy());
    return caption->buddy() && !(box && box->isReadOnly());
}

namespace {

// The key a caption was given where it was made ("&Zoom:"), or a null character ("File && Image").
QChar ownKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// The caption without its access key ("&Zoom:" -> "Zoom:"); "&&" stays.
QString withoutKey(QString text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return text.remove(i, 1);
        ++i;
    }
    return text;
}

// A caption that can take an access key, and how to put the text with its key back.
struct Caption {
    QString text;
    std::function<void(const QString&)> set;
};

void addCaptions(const std::vector<QWidget*>& widgets, std::vector<Caption>& captions) {
    for (QWidget* w : widgets) {
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
            captions.push_back({button->text(), [button](const QString& t) { button->setText(t); }});
        } else if (auto* label = qobject_cast<QLabel*>(w); label && needsKey(label)) {
            captions.push_back({label->text(), [label](const QString& t) { label->setText(t); }});
        }
    }
}

// Gives keys to the captions and adds them to `used`. Captions that came with a key of their own
// keep it, unless the window (its menus, tabs, the panel under the map) has that key already.
void assignKeys(const std::vector<Caption>& captions, QSet<QChar>& used) {
    std::vector<const Caption*> open;
    std::vector<QString> texts;
    for (const Caption& caption : captions) {
        if (const QChar key = ownKey(caption.text); !key.isNull() && !used.contains(key)) {
            used.insert(key);
        } else {
            open.push_back(&caption);
            texts.push_back(key.isNull() ? caption.text : withoutKey(caption.text));
        }
    }
    const KeyMatching keys(texts, used);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QChar key = keys.keyOf(i);
        if (key.isNull()) {
            if (texts[i] != open[i]->text) open[i]->set(texts[i]);  // a key the window has goes
            continue;
        }
        open[i]->set(withKeyOn(texts[i], key));
        used.insert(key);
    }
}

void assignKeys(const std::vector<QWidget*>& widgets, QSet<QChar>& used) {
    std::vector<Caption> captions;
    addCaptions(widgets, captions);
    assignKeys(captions, used);
}

bool inside(const QWidget* w, const QWidget* ancestor) {
    return ancestor && ancestor->isAncestorOf(w);
}

}  // namespace

void setCaptionKeepingKey(QLabel* label, const QString& caption) {
    const QString old = label->text();
    const qsizetype at = old.indexOf('&');
    label->setText(at >= 0 && at + 1 < old.size() ? withKeyOn(caption, old[at + 1].toLower()) : caption);
}

KeyScopes keyScopes(QWidget* page) {
    KeyScopes scopes;
    const QList<QWidget*> all = page->findChildren<QWidget*>();
    auto* inner = page->findChild<QTabWidget*>();
    // Widgets beside the inner pages (the tabs' corner holds commands) are shown with every one of them.
    const auto onInnerPage = [&](const QWidget* w) {
        for (int i = 0; inner && i < inner->count(); ++i) {
            if (inside(w, inner->widget(i))) return true;
        }
        return false;
    };
    // A dialog kept as a child of the page opens in a window of its own, with keys of its own.
    const auto inOtherWindow = [&](const QWidget* w) { return w->window() != page->window(); };
    for (QWidget* w : all) {
        if (!onInnerPage(w) && !inOtherWindow(w)) scopes.common.push_back(w);
    }
    for (int i = 0; inner && i < inner->count(); ++i) {
        std::vector<QWidget*> subPage;
        for (QWidget* w : all) {
            if (inside(w, inner->widget(i)) && !inOtherWindow(w)) subPage.push_back(w);
        }
        scopes.pages.push_back(subPage);
    }
    return scopes;
}

void assignAccessKeys(Pages& pages) {
    // The menu bar, the tabs of the pages and the lower region are on the screen whatever page is
    // shown: their keys are the window's, and no page may take them (a key shared by two visible
    // controls only moves between them and presses neither).
    QSet<QChar> always;
    if (const auto* bar = pages.clientArea.window()->findChild<QMenuBar*>()) {
        for (const QAction* menu : bar->actions()) {
            if (const QChar key = ownKey(menu->text()); !key.isNull()) always.insert(key);
        }
    }
    // The tabs are chosen with Ctrl+1 ... Ctrl+5 (menu View) and Ctrl+Tab, the menus' commands by
    // their shortcuts: a page has up to 20 captions, which leaves no letters to spare for them.
    {
        std::vector<Caption> lowerCaptions;
        addCaptions(keyScopes(&pages.lower).common, lowerCaptions);
        QSet<QChar> used = always;
        assignKeys(lowerCaptions, used);
    }

    for (int i = 0; i < pages.PageControlImage.count(); ++i) {
        QWidget* region = pages.PageControlImage.widget(i);
        const KeyScopes scopes = keyScopes(region);
        std::vector<Caption> pageCaptions;
        addCaptions(scopes.common, pageCaptions);
        QSet<QChar> common = always;
        assignKeys(pageCaptions, common);
        for (const auto& subPage : scopes.pages) {
            QSet<QChar> used = common;
            assignKeys(subPage, used);
        }
    }
}

void nameUncaptionedFields(QWidget* root) {
    QSet<QWidget*> captioned;
    for (auto* label : root->findChildren<QLabel*>()) {
        QWidget* field = label->buddy();
        if (!field) continue;
        captioned.insert(field);
        // Assistive tools look for a caption beside its field; a field placed on its caption names itself.
        if (field->parentWidget() != label->parentWidget() && field->accessibleName().isEmpty()) {
            QString name = label->text();
            name.remove(QRegularExpression("&(?!&)"));
            field->setAccessibleName(name.simplified());
        }
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSlider*>(w) || qobject_cast<QScrollArea*>(w);
        if (field && !captioned.contains(w) && w->accessibleName().isEmpty() && !w->objectName().isEmpty()) {
            // Its hint, said short; the object name only where there is none (a reader reads it out).
            QString hint = w->toolTip().section('.', 0, 0).section(" (", 0, 0).simplified();
            w->setAccessibleName(hint.isEmpty() ? w->objectName() : hint);
        }
    }
}

}  // namespace vandrel::gui
