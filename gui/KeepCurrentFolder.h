// Dialogs may change the process's current folder; the relative names of the project must not move.
#pragma once

#include <QDir>
#include <QString>

namespace vandrel::gui {

class KeepCurrentFolder {
public:
    KeepCurrentFolder() : folder_(QDir::currentPath()) {}
    ~KeepCurrentFolder() { QDir::setCurrent(folder_); }
    KeepCurrentFolder(const KeepCurrentFolder&) = delete;
    KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

private:
    QString folder_;
};

}  // namespace vandrel::gui
