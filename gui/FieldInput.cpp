/*
 * Moves values between the settings and the fields of a page, and marks the fields it cannot read.
 * One walk over the settings rows finds each row's control by name and hands both to a visitor:
 * showFields writes settings to controls, takeFields reads them back. takeFields needs the
 * settings it fills to hold the values last shown, because it compares each number's text with the
 * text of the present value. The marks live on the controls as dynamic properties, so they outlast
 * a call and refuseMarkedFields can later collect them into one message.
 */
#include "gui/FieldInput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/SettingsLayout.h"
#include "gui/NumberFormat.h"

namespace vandrel::gui {

namespace {

// Dynamic properties set on a marked control: the flag, and the style sheet, description and
// tooltip it had before, which unmarking puts back.
const char* const markProperty = "inputError";
const char* const plainStyle = "plainStyleSheet";
const char* const plainDescription = "plainAccessibleDescription";
const char* const plainHint = "plainToolTip";

QString quoted(const QString& text) {
    return "'" + text + "'";
}

// The text the window writes for a number in the row's form.
QString shownText(const SettingsRow& row, double value) {
    // takeFields compares a field's text with this result, so showing and comparing must go
    // through the same formatting; a second way of writing numbers would make untouched fields
    // look edited.
    switch (row.shown) {
        case Shown::Fixed4:
            return QString::fromStdString(formatFixed(value, 4));
        case Shown::Fixed2:
            return QString::fromStdString(formatFixed(value, 2));
        case Shown::General:
            return QString::fromStdString(formatGeneral(value));
        default:
            return QString::number(static_cast<long long>(value));
    }
}

// A decimal comma is taken for a point when it cannot be anything else: one comma, no point, and not
// a group of thousands (1,000 could be one thousand as well as one).
std::optional<std::string> withDecimalPoint(const std::string& text, QString& why) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return text;
    const std::string before = text.substr(0, comma);
    const std::string after = text.substr(comma + 1);
    if (after.find(',') != std::string::npos || text.find('.') != std::string::npos) {
        why = quoted(QString::fromStdString(text)) + " is not a number";
        return std::nullopt;
    }
    // The part before the comma, without its sign, helps decide the case. '1,000' has three digits
    // after the comma and a non-zero whole part, so it is refused; '0,005' has only a zero before
    // it and becomes 0.005; '12,5' has one digit after it and becomes 12.5.
    const std::string whole = before.substr(
        before.find_first_not_of("+-") == std::string::npos ? before.size() : before.find_first_not_of("+-"));
    const bool thousands = after.size() == 3 && after.find_first_not_of("0123456789") == std::string::npos &&
                           !whole.empty() && whole.find_first_not_of('0') != std::string::npos;
    if (thousands) {
        const QString shown = QString::fromStdString(text);
        why = quoted(shown) + " could mean " + QString(shown).replace(',', '.') + " or " +
              QString(shown).remove(',') + "; write it with a decimal point";
        return std::nullopt;
    }
    return before + "." + after;
}

// The number a field's text stands for, or nothing with the reason in `why`.
std::optional<double> readNumber(const SettingsRow& row, const QString& raw, QString& why) {
    const std::string text = raw.trimmed().toStdString();
    if (text.empty()) {
        why = "the field is empty";
        return std::nullopt;
    }
    if (row.isInteger()) {
        int32_t value = 0;
        try {
            value = readInteger(text);
        } catch (const ConversionError&) {
            why = quoted(raw.trimmed()) + " is not a whole number";
            return std::nullopt;
        }
        // An int32_t can hold 40000, an int16_t cannot, so rows with the narrower member are
        // checked again before row.set gets the value.
        if (std::holds_alternative<int16_t TSettings::*>(row.member) &&
            (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())) {
            why = quoted(raw.trimmed()) + " is beyond -32768 to 32767, the values this field holds";
            return std::nullopt;
        }
        return value;
    }
    const std::optional<std::string> decimal = withDecimalPoint(text, why);
    if (!decimal) return std::nullopt;
    double value = 0;
    try {
        value = readReal(*decimal);
    } catch (const ConversionError&) {
        why = quoted(raw.trimmed()) + " is not a number";
        return std::nullopt;
    }
    // 1e39 is a valid double, yet beyond the largest float, about 3.4e38, and is refused.
    if (std::fabs(value) > std::numeric_limits<float>::max()) {
        why = quoted(raw.trimmed()) + " is too large for this field";
        return std::nullopt;
    }
    return value;
}

// The kind of control that each form of the rows needs; the casts below rely on it.
bool rightKind(const SettingsRow& row, const QWidget* control) {
    switch (row.shown) {
        case Shown::Box:
            return qobject_cast<const QCheckBox*>(control);
        case Shown::ItemPlus1:
        case Shown::DataType:
            return qobject_cast<const QComboBox*>(control);
        default:
            return qobject_cast<const QLineEdit*>(control);
    }
}

// The rows shown by a control under `page`, with the control.
template <class Visit>
void forEachControl(QWidget* page, Visit visit) {
    // The order of settingsRows is the order of the visits, and it decides which fields takeFields
    // has stored before the first bad one. A row whose control lies on another page is skipped; a
    // control of the wrong class throws, since the visitors cast without checking.
    for (const SettingsRow& row : settingsRows) {
        if (!row.control) continue;
        QWidget* control = page->findChild<QWidget*>(row.control);
        if (!control) continue;
        if (!rightKind(row, control))
            throw std::logic_error(std::string("the control ") + row.control + " cannot show " + row.name);
        visit(row, control);
    }
}

QString withoutAccessKeys(QString text) {
    // A doubled && stands for a real ampersand, so it is parked as a private-use character while
    // the single ones, which mark access keys, are removed: 'A && &B:' ends as 'A & B'.
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), '&');
    // Runs of blanks shrink to one, which closes the gap some check boxes leave in their caption
    // for a number field.
    text = text.simplified();
    while (text.endsWith(':') || text.endsWith(' ')) text.chop(1);
    return text;
}

}  // namespace

QWidget* demographyPage(QWidget* window) {
    return window->findChild<QWidget*>("TabSheetDemography");
}

QWidget* geneticPage(QWidget* window) {
    return window->findChild<QWidget*>("TabSheetGenetics");
}

void showFields(QWidget* page, const TSettings& s) {
    forEachControl(page, [&](const SettingsRow& row, QWidget* control) {
        switch (row.shown) {
            case Shown::No:
                return;
            case Shown::Text:
                static_cast<QLineEdit*>(control)->setText(
                    QString::fromStdString(s.*std::get<std::string TSettings::*>(row.member)));
                break;
            case Shown::Box:
                static_cast<QCheckBox*>(control)->setChecked(s.*std::get<bool TSettings::*>(row.member));
                break;
            case Shown::ItemPlus1:
                // Stored values count from 1 and list items from 0: 1 selects item 0, and 0 gives
                // index -1, nothing chosen. takeFields adds the 1 back.
                static_cast<QComboBox*>(control)->setCurrentIndex(static_cast<int>(row.get(s)) - 1);
                break;
            case Shown::DataType:
                static_cast<QComboBox*>(control)->setCurrentIndex(static_cast<int>(row.get(s)));
                break;
            default:
                static_cast<QLineEdit*>(control)->setText(shownText(row, row.get(s)));
                break;
        }
        markField(control, {});
    });
}

std::vector<FieldProblem> takeFields(QWidget* page, TSettings& s) {
    std::vector<FieldProblem> problems;
    // Shared by all visits: once a text fails, the remaining fields are still read and marked but
    // no longer stored, so one pass reports every bad field.
    bool storing = true;
    forEachControl(page, [&](const SettingsRow& row, QWidget* control) {
        switch (row.shown) {
            case Shown::No:
                return;
            case Shown::Text:
                if (storing) {
                    s.*std::get<std::string TSettings::*>(row.member) =
                        static_cast<QLineEdit*>(control)->text().toStdString();
                }
                return;
            case Shown::Box:
                if (storing)
                    s.*std::get<bool TSettings::*>(row.member) =
                        static_cast<QCheckBox*>(control)->isChecked();
                return;
            case Shown::ItemPlus1:
                if (storing) row.set(s, static_cast<QComboBox*>(control)->currentIndex() + 1);
                return;
            case Shown::DataType: {
                // Nothing chosen, or an item the list does not have, is MICROSAT.
                const int type = static_cast<QComboBox*>(control)->currentIndex();
                if (storing) s.setDataType(type >= 1 && type <= 4 ? type : 0);
                return;
            }
            default:
                break;
        }
        const QString text = static_cast<QLineEdit*>(control)->text();
        // This comes before the reading, so an unedited field is neither parsed nor stored again,
        // even after storing has stopped.
        if (text == shownText(row, row.get(s))) {
            markField(control, {});
            return;
        }
        QString why;
        const std::optional<double> value = readNumber(row, text, why);
        if (!value) {
            markField(control, why);
            problems.push_back({&row, control, why});
            storing = false;
            return;
        }
        markField(control, {});
        if (storing) row.set(s, *value);
    });
    return problems;
}

QString captionOf(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (!button->text().isEmpty()) return withoutAccessKeys(button->text());
    }
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control && !label->text().isEmpty()) return withoutAccessKeys(label->text());
    }
    if (!control->accessibleName().isEmpty()) return withoutAccessKeys(control->accessibleName());
    return control->objectName();
}

bool isMarked(const QWidget* control) {
    return control->property(markProperty).toBool();
}

void markField(QWidget* control, const QString& why) {
    if (why.isEmpty()) {
        // A control never marked has no saved look; going on would replace its style, description
        // and tooltip with empty strings.
        if (!isMarked(control)) return;
        control->setProperty(markProperty, false);
        control->setStyleSheet(control->property(plainStyle).toString());
        control->setAccessibleDescription(control->property(plainDescription).toString());
        control->setToolTip(control->property(plainHint).toString());
        return;
    }
    // Only the first mark saves the plain look. A second one with a new reason would otherwise
    // save the red frame and the old reason, and unmarking would restore those.
    if (!isMarked(control)) {
        control->setProperty(plainStyle, control->styleSheet());
        control->setProperty(plainDescription, control->accessibleDescription());
        control->setProperty(plainHint, control->toolTip());
    }
    control->setProperty(markProperty, true);
    control->setStyleSheet("border: 2px solid #c00000; background-color: #ffe4e4; color: black;");
    control->setAccessibleDescription(why);
    control->setToolTip(why);
}

void refuseMarkedFields(const QWidget* root, const QString& notDone) {
    QStringList lines;
    // Going by the rows puts the lines in table order; the reason after each caption is the
    // description that markField stored. The throw below comes even when nothing is marked, so
    // callers check first.
    for (const SettingsRow& row : settingsRows) {
        if (!row.control) continue;
        const QWidget* control = root->findChild<QWidget*>(row.control);
        if (control && isMarked(control))
            lines << captionOf(control) + ": " + control->accessibleDescription() + ".";
    }
    throw FieldsRefused((lines.join('\n') + "\n\n" + notDone).toStdString());
}

void requireReadableFields(QWidget* page, const TSettings& settings, const QString& notDone) {
    // The copy starts from the real settings, not from defaults, because takeFields compares
    // against the present values. Only the marks on the controls outlast the call.
    TSettings copy = settings;
    if (!takeFields(page, copy).empty()) refuseMarkedFields(page, notDone);
}

}  // namespace vandrel::gui
