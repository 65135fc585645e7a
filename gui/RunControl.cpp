/*
 * Guards the window's long commands: begin() checks before it sets kind_, so a refused call leaves
 * the running command's kind for its own Running object to clear.
 */
#include "gui/RunControl.h"

#include "core/World.h"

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
    if (canStop()) world_.requestStop();
}

bool RunControl::wasStopped() const {
    return world_.wasStopped();
}

std::string RunControl::stopPlace() const {
    return world_.stopPlace();
}

}  // namespace vandrel::gui
