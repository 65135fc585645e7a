#include "gui/RunControl.h"

#include "gui/CoreFacade.h"

namespace vandrel::gui {

void RunControl::refuseIfRunning() const {
    if (isRunning()) throw TException("Another command is still running!");
}

RunControl::Running RunControl::begin(Kind kind) {
    refuseIfRunning();
    kind_ = kind;
    stopRequested_ = false;
    return Running(*this);
}

void RunControl::requestStop() {
    if (!canStop()) return;
    stopRequested_ = true;
    (void)world_;
}

}  // namespace vandrel::gui
