#include "gui/RunControl.h"

#include "gui/CoreFacade.h"

namespace vandrel::gui {

void RunControl::refuseIfRunning() const {
    if (isRunning()) throw TException("Another command is still running!");
}

RunControl::Running RunControl::begin(Kind kind) {
    refuseIfRunning();
    kind_ = kind;
    return Running(*this);
}

void RunControl::requestStop() {
    if (canStop()) vandrel::gui::requestStop(world_);
}

bool RunControl::wasStopped() const {
    return vandrel::gui::wasStopped(world_);
}

std::string RunControl::stopPlace() const {
    return vandrel::gui::stopPlace(world_);
}

}  // namespace vandrel::gui
