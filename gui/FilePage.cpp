/*
 * Builds the page's widgets and lays them out as two groups side by side; no signal is connected
 * here. Each build function creates its controls as children of a group, stores them in the public
 * members and returns the group for its caller to place. The nested groups for settings and
 * colours are built from within the image group, so switching that one on or off covers them too.
 * Qt's parent-child ownership deletes the widgets with the page.
 */
#include "gui/FilePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/WidgetFactory.h"

namespace vandrel::gui {

QWidget* FilePage::buildSettingFileGroup() {
    auto* group = makeGroup(this, "Setting file", "GroupBoxSettingFile");
    EditinputProjectFileName = makeEdit(group, "EditinputProjectFileName", "settings_drainage.txt", 0);
    EditinputProjectFileName->setAccessibleName("Project file");
    EditinputProjectFileName->setToolTip("Name of the setting (project) file.");
    Button_ViewSettingsFile =
        makeButton(group, "Button_ViewSettingsFile", "Edit", "Open the setting file in the editor.");
    LoadSettingsBitBtn = makeButton(group, "LoadSettingsBitBtn", "Load", "Re-load the setting file.");
    OpenSettingsBitBtn =
        makeButton(group, "OpenSettingsBitBtn", "Open...", "Get and load a new setting file.");
    SaveSettingsBitBtn =
        makeButton(group, "SaveSettingsBitBtn", "Save", "Save the current settings in the setting file.");
    SaveSettingsAsBitBtn = makeButton(group, "SaveSettingsAsBitBtn", "Save as...",
                                      "Save the current settings in a new setting file.");
    BitBtnExit = makeButton(group, "BitBtnExit", "Exit", "Exit Vandrel.");

    auto* grid = new QGridLayout(group);
    grid->addWidget(EditinputProjectFileName, 0, 0, 1, 3);
    grid->addWidget(Button_ViewSettingsFile, 1, 0);
    grid->addWidget(LoadSettingsBitBtn, 1, 1);
    grid->addWidget(OpenSettingsBitBtn, 1, 2);
    grid->addWidget(SaveSettingsBitBtn, 2, 0);
    grid->addWidget(SaveSettingsAsBitBtn, 2, 1);
    grid->addWidget(BitBtnExit, 3, 2);
    // An empty row after the last takes the spare height, so the buttons stay together at the top.
    grid->setRowStretch(4, 1);
    return group;
}

QWidget* FilePage::buildImageSettingsGroup(QWidget* parent) {
    auto* group = makeGroup(parent, "Settings", "GroupBoxImageSettings");
    ComboBoxImageZoom = makeCombo(group, "ComboBoxImageZoom", {});
    // Each percentage is stored twice, as text to show and as item data; zoomPercent reads the
    // data, so the wording can change without touching the number.
    for (const int percent : {100, 125, 150, 175, 200, 250, 300, 400, 500})
        ComboBoxImageZoom->addItem(QString::number(percent), percent);
    EditSegWidth = makeEdit(group, "EditSegWidth", "2", 40);
    // The blanks in the caption leave room for EditRefreshRate, which placeOnCaption puts there;
    // the edit field is therefore in no grid cell, and rewording the caption moves the gap.
    CheckBoxRefreshBitmap =
        makeCheck(group, "CheckBoxRefreshBitmap", "refresh every               gen.", true);
    EditRefreshRate = makeEdit(group, "EditRefreshRate", "10");
    // The field has no label of its own, so captionOf and screen readers take its name from here.
    EditRefreshRate->setAccessibleName("Refresh every (generations)");
    EditRefreshRate->setToolTip("Generations between two refreshes of the image during a simulation.");
    placeOnCaption(CheckBoxRefreshBitmap, EditRefreshRate);
    CheckBoxImageRatio = makeCheck(group, "CheckBoxImageRatio", "keep image ratio", true);

    auto* grid = new QGridLayout(group);
    grid->addWidget(makeCaption(group, "Zoom:", ComboBoxImageZoom), 0, 0);
    grid->addWidget(ComboBoxImageZoom, 0, 1);
    grid->addWidget(makeCaption(group, "Segment width", EditSegWidth), 1, 0);
    grid->addWidget(EditSegWidth, 1, 1, Qt::AlignLeft);
    grid->addWidget(CheckBoxRefreshBitmap, 2, 0, 1, 2);
    grid->addWidget(CheckBoxImageRatio, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return group;
}

QWidget* FilePage::buildColorsGroup(QWidget* parent) {
    auto* group = makeGroup(parent, "Colors", "GroupBoxColors");
    BitBtnColorBackground =
        makeButton(group, "BitBtnColorBackground", "Background", "Colour of the background.");
    BitBtnColorEmpty = makeButton(group, "BitBtnColorEmpty", "Empty", "Colour of empty segments.");
    BitBtnColorDisabled =
        makeButton(group, "BitBtnColorDisabled", "Disabled", "Colour of disabled segments.");
    BitBtnColorMin = makeButton(group, "BitBtnColorMin", "Min", "Colour of the lowest values.");
    BitBtnColorActive = makeButton(group, "BitBtnColorActive", "Active", "Colour of the active segment.");
    BitBtnColorMax = makeButton(group, "BitBtnColorMax", "Max", "Colour of the highest values.");
    BitBtnColorSample = makeButton(group, "BitBtnColorSample", "Sample", "Colour of the genetic samples.");
    BitBtnColorReset = makeButton(group, "BitBtnColorReset", "Reset color",
                                  "Resets the colors of the image to the inital color.");

    auto* grid = new QGridLayout(group);
    QPushButton* const order[] = {BitBtnColorBackground, BitBtnColorEmpty,  BitBtnColorDisabled,
                                  BitBtnColorMin,        BitBtnColorActive, BitBtnColorMax,
                                  BitBtnColorSample,     BitBtnColorReset};
    // Four to a row: index 5, Max, goes to row 1, column 1. The bound 8 is the length of the array
    // and must grow with it.
    for (int i = 0; i < 8; ++i) grid->addWidget(order[i], i / 4, i % 4);
    grid->setRowStretch(2, 1);
    return group;
}

QWidget* FilePage::buildImageGroup() {
    auto* group = makeGroup(this, "Image", "GroupBoxImage");
    // Kept in a member so that the group can be enabled later; it starts disabled below.
    GroupBoxImage = group;
    SaveToBMPButton = makeButton(group, "SaveToBMPButton", "Save image...", "Save the image as a bitmap.");
    SaveLegendButton =
        makeButton(group, "SaveLegendButton", "Save legend...", "Save the image legend as bitmap.");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(SaveToBMPButton);
    buttons->addWidget(SaveLegendButton);
    buttons->addStretch();
    auto* row = new QHBoxLayout(group);
    row->addLayout(buttons);
    row->addWidget(buildImageSettingsGroup(group));
    row->addWidget(buildColorsGroup(group), 1);
    // Disabling the group disables every control inside it. Enabling it through GroupBoxImage
    // brings them back together, apart from those disabled on their own.
    group->setEnabled(false);
    return group;
}

FilePage::FilePage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheetFile");
    auto* row = new QHBoxLayout(this);
    // The numbers are stretch factors: spare width is shared 2 to 5 between the groups.
    row->addWidget(buildSettingFileGroup(), 2);
    row->addWidget(buildImageGroup(), 5);
}

int FilePage::zoomPercent() const {
    // With no entry chosen the data is an invalid QVariant and the result is 0.
    return ComboBoxImageZoom->currentData().toInt();
}

}  // namespace vandrel::gui
