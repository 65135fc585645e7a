// The window's side of a long command: which one runs, the refusal of a second one, and Stop.
// Stop forwards to the World, which ends its loops at the next generation or replicate boundary
// and tells afterwards whether, and where, the run stopped.
#pragma once

#include <string>

namespace vandrel {
class World;
}

namespace vandrel::gui {

class RunControl {
public:
    enum class Kind { None, Build, Demography, Genetics, Transformation };

    // Marks a command as running for as long as it lives.
    class Running {
    public:
        explicit Running(RunControl& control) : control_(control) {}
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() { control_.kind_ = Kind::None; }

    private:
        RunControl& control_;
    };

    explicit RunControl(World& world) : world_(world) {}

    // Throws TException "Another command is still running!" when a long command runs already.
    [[nodiscard]] Running begin(Kind kind);

    // Throws the same error for the commands that change the settings or the drainage in one step.
    void refuseIfRunning() const;

    bool isRunning() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    // Only the simulations can be ended early.
    bool canStop() const { return kind_ == Kind::Demography || kind_ == Kind::Genetics; }
    void requestStop();
    // Whether the last simulation ended on a stop, and where ("after generation 120 of 300").
    bool wasStopped() const;
    std::string stopPlace() const;

private:
    World& world_;
    Kind kind_ = Kind::None;
};

}  // namespace vandrel::gui
