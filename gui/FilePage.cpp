// The page "File & Image": the project file and its commands, the image settings and colours.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Controls.h"
#include "gui/Pages.h"
#include "gui/WidgetFactory.h"

namespace vandrel::gui {

namespace {

QGroupBox* buildSettingFileGroup(FilePageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Setting file", "GroupBoxSettingFile");
    c.EditinputProjectFileName = makeEdit(group, "EditinputProjectFileName", "settings_drainage.txt", 0);
    c.EditinputProjectFileName->setAccessibleName("EditinputProjectFileName");
    c.EditinputProjectFileName->setToolTip("Name of the setting (project) file.");
    c.Button_ViewSettingsFile =
        makeButton(group, "Button_ViewSettingsFile", "Edit", "Open the setting file in the editor.");
    c.LoadSettingsBitBtn = makeButton(group, "LoadSettingsBitBtn", "Load", "Re-load the setting file.");
    c.OpenSettingsBitBtn =
        makeButton(group, "OpenSettingsBitBtn", "Open...", "Get and load a new setting file.");
    c.SaveSettingsBitBtn =
        makeButton(group, "SaveSettingsBitBtn", "Save", "Save the current settings in the setting file.");
    c.SaveSettingsAsBitBtn = makeButton(group, "SaveSettingsAsBitBtn", "Save as...",
                                        "Save the current settings in a new setting file.");
    c.BitBtnExit = makeButton(group, "BitBtnExit", "Exit", "Exit Vandrel.");

    auto* grid = new QGridLayout(group);
    grid->addWidget(c.EditinputProjectFileName, 0, 0, 1, 3);
    grid->addWidget(c.Button_ViewSettingsFile, 1, 0);
    grid->addWidget(c.LoadSettingsBitBtn, 1, 1);
    grid->addWidget(c.OpenSettingsBitBtn, 1, 2);
    grid->addWidget(c.SaveSettingsBitBtn, 2, 0);
    grid->addWidget(c.SaveSettingsAsBitBtn, 2, 1);
    grid->addWidget(c.BitBtnExit, 3, 2);
    grid->setRowStretch(4, 1);
    return group;
}

QGroupBox* buildImageSettingsGroup(FilePageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Settings", "GroupBoxImageSettings");
    c.ComboBoxImageZoom = makeCombo(group, "ComboBoxImageZoom",
                                    {"100", "125", "150", "175", "200", "250", "300", "400", "500"});
    c.EditSegWidth = makeEdit(group, "EditSegWidth", "2", 40);
    c.CheckBoxRefreshBitmap =
        makeCheck(group, "CheckBoxRefreshBitmap", "refresh every               gen.", true);
    c.EditRefreshRate = makeEdit(group, "EditRefreshRate", "10");
    c.EditRefreshRate->setAccessibleName("EditRefreshRate");
    c.EditRefreshRate->setToolTip("Generations between two refreshes of the image during a simulation.");
    placeOnCaption(c.CheckBoxRefreshBitmap, c.EditRefreshRate);
    c.CheckBoxImageRatio = makeCheck(group, "CheckBoxImageRatio", "keep image ratio", true);

    auto* grid = new QGridLayout(group);
    grid->addWidget(makeCaption(group, "Zoom:", c.ComboBoxImageZoom), 0, 0);
    grid->addWidget(c.ComboBoxImageZoom, 0, 1);
    grid->addWidget(makeCaption(group, "Segment width", c.EditSegWidth), 1, 0);
    grid->addWidget(c.EditSegWidth, 1, 1, Qt::AlignLeft);
    grid->addWidget(c.CheckBoxRefreshBitmap, 2, 0, 1, 2);
    grid->addWidget(c.CheckBoxImageRatio, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return group;
}

QGroupBox* buildColorsGroup(FilePageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Colors", "GroupBoxColors");
    c.BitBtnColorBackground =
        makeButton(group, "BitBtnColorBackground", "Background", "Colour of the background.");
    c.BitBtnColorEmpty = makeButton(group, "BitBtnColorEmpty", "Empty", "Colour of empty segments.");
    c.BitBtnColorDisabled =
        makeButton(group, "BitBtnColorDisabled", "Disabled", "Colour of disabled segments.");
    c.BitBtnColorMin = makeButton(group, "BitBtnColorMin", "Min", "Colour of the lowest values.");
    c.BitBtnColorActive = makeButton(group, "BitBtnColorActive", "Active", "Colour of the active segment.");
    c.BitBtnColorMax = makeButton(group, "BitBtnColorMax", "Max", "Colour of the highest values.");
    c.BitBtnColorSample = makeButton(group, "BitBtnColorSample", "Sample", "Colour of the genetic samples.");
    c.BitBtnColorReset = makeButton(group, "BitBtnColorReset", "Reset color",
                                    "Resets the colors of the image to the inital color.");

    auto* grid = new QGridLayout(group);
    const QPushButton* order[] = {c.BitBtnColorBackground, c.BitBtnColorEmpty,  c.BitBtnColorDisabled,
                                  c.BitBtnColorMin,        c.BitBtnColorActive, c.BitBtnColorMax,
                                  c.BitBtnColorSample,     c.BitBtnColorReset};
    for (int i = 0; i < 8; ++i) grid->addWidget(const_cast<QPushButton*>(order[i]), i / 4, i % 4);
    grid->setRowStretch(2, 1);
    return group;
}

QGroupBox* buildImageGroup(FilePageControls& c, QWidget* parent) {
    auto* group = makeGroup(parent, "Image", "GroupBoxImage");
    c.GroupBoxImage = group;
    c.SaveToBMPButton = makeButton(group, "SaveToBMPButton", "Save image...", "Save the image as a bitmap.");
    c.SaveLegendButton =
        makeButton(group, "SaveLegendButton", "Save legend...", "Save the image legend as bitmap.");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(c.SaveToBMPButton);
    buttons->addWidget(c.SaveLegendButton);
    buttons->addStretch();
    auto* row = new QHBoxLayout(group);
    row->addLayout(buttons);
    row->addWidget(buildImageSettingsGroup(c, group));
    row->addWidget(buildColorsGroup(c, group), 1);
    group->setEnabled(false);
    return group;
}

}  // namespace

QWidget* buildFilePage(Controls& controls, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName("TabSheetFile");
    auto* row = new QHBoxLayout(page);
    row->addWidget(buildSettingFileGroup(controls.file, page), 2);
    row->addWidget(buildImageGroup(controls.file, page), 5);
    return page;
}

}  // namespace vandrel::gui
