/*
 * Builds the box for choosing the random generator and translates between its entries and
 * Generator values. Each entry carries its enum value as item data, which both reading and
 * selecting use, so the order and the wording of the entries are free to change.
 */
#include "gui/GeneratorChoice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "gui/WidgetFactory.h"

namespace vandrel::gui {

QGroupBox* makeGeneratorGroup(QWidget* parent, const char* groupName, const char* boxName, QComboBox*& box) {
    auto* group = makeGroup(parent, "Random numbers", groupName);
    box = makeCombo(group, boxName, {});
    for (const Generator g : {Generator::Exact, Generator::Fast})
        box->addItem(generatorName(g), static_cast<int>(g));
    // The group's title is no caption: a caption here would take a letter from the page's keys.
    box->setAccessibleName("Random numbers");
    box->setToolTip(
        "exact: the random stream of the seed, the same numbers as ever; fast: a faster generator with "
        "the same distributions but other numbers (as vandrel-batch --generator)");
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 2, 4, 4);
    column->addWidget(box);
    return group;
}

Generator chosenGenerator(const QComboBox* box) {
    // Item data other than Fast's value counts as Exact, so the result is never a value outside
    // the two.
    return box->currentData().toInt() == static_cast<int>(Generator::Fast) ? Generator::Fast
                                                                           : Generator::Exact;
}

void showGenerator(QComboBox* box, Generator generator) {
    box->setCurrentIndex(box->findData(static_cast<int>(generator)));
}

}  // namespace vandrel::gui
