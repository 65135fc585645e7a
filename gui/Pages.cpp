#include "gui/Pages.h"

#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/TimeSeriesPage.h"

namespace vandrel::gui {

namespace {

constexpr int pageControlHeight = 225;
constexpr int statusBarHeight = 19;

QTabWidget& pageControl(QWidget& clientArea) {
    auto* tabs = new QTabWidget(&clientArea);
    tabs->setObjectName("PageControlImage");
    return *tabs;
}

// A page keeps its layout when the window is smaller than the page: it scrolls instead of squeezing
// its captions.
QWidget* scrolled(QWidget* page, const QString& caption) {
    auto* box = new QScrollArea;
    box->setObjectName(page->objectName() + "Scroll");
    box->setAccessibleName(QString(caption).replace("&&", "&"));
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    box->setWidget(page);
    return box;
}

// The charts page sits in a sheet of its own, without margins.
TimeSeriesPage& seriesPageIn(QTabWidget& tabs) {
    auto* sheet = new QWidget(&tabs);
    sheet->setObjectName("TabSheetTimeSeries");
    auto* page = new TimeSeriesPage(sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    return *page;
}

QWidget& named(QWidget* widget, const char* name) {
    widget->setObjectName(name);
    return *widget;
}

}  // namespace

Pages::Pages(QMainWindow* window)
    : clientArea(named(new QWidget(window), "ClientArea")),
      PageControlImage(pageControl(clientArea)),
      file(*new FilePage(&PageControlImage)),
      network(*new NetworkPage(&PageControlImage)),
      demography(*new DemographyPage(&PageControlImage)),
      genetic(*new GeneticPage(&PageControlImage)),
      TimeSeries(seriesPageIn(PageControlImage)),
      lower(*new LowerRegion(&clientArea)) {
    // In the order of Page. The pages are chosen with Ctrl+Tab and Ctrl+PgUp/PgDown: the letters go to
    // the captions.
    PageControlImage.addTab(scrolled(&file, "File && Image"), "File && Image");
    PageControlImage.addTab(scrolled(&network, "Network transformation"), "Network transformation");
    PageControlImage.addTab(scrolled(&demography, "Demographic simulation"), "Demographic simulation");
    PageControlImage.addTab(scrolled(&genetic, "Genetic simulation"), "Genetic simulation");
    PageControlImage.addTab(TimeSeries.parentWidget(), "Time Series");

    // The pages above, the map below; the line between them moves (the charts take more room then).
    auto* split = new QSplitter(Qt::Vertical, &clientArea);
    split->setObjectName("SplitterPages");
    split->setChildrenCollapsible(false);
    split->addWidget(&PageControlImage);
    split->addWidget(&lower);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({pageControlHeight, 488});
    auto* column = new QVBoxLayout(&clientArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(split);
    window->setCentralWidget(&clientArea);

    auto* bar = new QStatusBar(window);
    bar->setObjectName("StatusBar");
    bar->setFixedHeight(statusBarHeight);
    const char* names[] = {"StatusPanel0", "StatusPanel1", "StatusPanel2"};
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        statusPanels[i] = new QLabel(bar);
        statusPanels[i]->setObjectName(names[i]);
        statusPanels[i]->setFrameShape(QFrame::StyledPanel);
    }
    statusPanels[0]->setFixedWidth(70);
    statusPanels[0]->setText(" idle");
    // A long message must not widen the window past a small screen; the log pane keeps it whole.
    statusPanels[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPanels[2]->setFixedWidth(146);
    statusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(statusPanels[0]);
    bar->addWidget(statusPanels[1], 1);
    bar->addWidget(statusPanels[2]);
    window->setStatusBar(bar);
}

void Pages::show(Page page) {
    PageControlImage.setCurrentIndex(static_cast<int>(page));
}

Pages::Page Pages::shown() const {
    return static_cast<Page>(PageControlImage.currentIndex());
}

}  // namespace vandrel::gui
