// The choice of random generator that both simulation pages show: the exact stream of the seed by
// default, or the fast generator. The two boxes show one choice; the window keeps them together.
#pragma once

#include "demography/FastRandom.h"

class QComboBox;
class QGroupBox;
class QWidget;

namespace vandrel::gui {

// A group "Random numbers" holding the box `name`, its entries "exact" and "fast".
QGroupBox* makeGeneratorGroup(QWidget* parent, const char* groupName, const char* boxName, QComboBox*& box);

Generator chosenGenerator(const QComboBox* box);
void showGenerator(QComboBox* box, Generator generator);

}  // namespace vandrel::gui
