// The window's regions: the five pages of the upper tab control, the lower region with the image and
// the panels of the status bar. Each page builds and owns its controls; the window reaches them here.
#pragma once

#include <array>

#include "gui/DemographyPage.h"
#include "gui/FilePage.h"
#include "gui/GeneticPage.h"
#include "gui/LowerRegion.h"
#include "gui/NetworkPage.h"

class QLabel;
class QMainWindow;
class QTabWidget;

namespace vandrel {
class TimeSeriesPage;
}

namespace vandrel::gui {

struct Pages {
    // The pages of PageControlImage, in their order.
    enum class Page { File, Network, Demography, Genetics, TimeSeries };

    // Builds the regions into `window`, as its central widget and status bar.
    explicit Pages(QMainWindow* window);
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    void show(Page page);
    Page shown() const;

    QWidget& clientArea;
    QTabWidget& PageControlImage;  // the main page control
    FilePage& file;
    NetworkPage& network;
    DemographyPage& demography;
    GeneticPage& genetic;
    TimeSeriesPage& TimeSeries;
    LowerRegion& lower;
    std::array<QLabel*, 3> statusPanels{};
};

// Gives every caption of the window an access key of its own within its page (or the lower region).
void assignAccessKeys(Pages& pages);

}  // namespace vandrel::gui
