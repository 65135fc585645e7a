// The page "File & Image": the project file and its commands, the image settings and colours.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vandrel::gui {

class FilePage : public QWidget {
public:
    explicit FilePage(QWidget* parent);

    // The project file and its commands.
    QLineEdit* EditinputProjectFileName = nullptr;
    QPushButton* Button_ViewSettingsFile = nullptr;
    QPushButton* LoadSettingsBitBtn = nullptr;
    QPushButton* OpenSettingsBitBtn = nullptr;
    QPushButton* SaveSettingsBitBtn = nullptr;
    QPushButton* SaveSettingsAsBitBtn = nullptr;
    QPushButton* BitBtnExit = nullptr;
    // The image: enabled once there is a drainage to show.
    QGroupBox* GroupBoxImage = nullptr;
    QPushButton* SaveToBMPButton = nullptr;
    QPushButton* SaveLegendButton = nullptr;
    QComboBox* ComboBoxImageZoom = nullptr;
    QLineEdit* EditSegWidth = nullptr;
    QCheckBox* CheckBoxRefreshBitmap = nullptr;
    QLineEdit* EditRefreshRate = nullptr;
    QCheckBox* CheckBoxImageRatio = nullptr;
    QPushButton* BitBtnColorBackground = nullptr;
    QPushButton* BitBtnColorEmpty = nullptr;
    QPushButton* BitBtnColorDisabled = nullptr;
    QPushButton* BitBtnColorMin = nullptr;
    QPushButton* BitBtnColorActive = nullptr;
    QPushButton* BitBtnColorMax = nullptr;
    QPushButton* BitBtnColorSample = nullptr;
    QPushButton* BitBtnColorReset = nullptr;

    // The zoom chosen, in percent.
    int zoomPercent() const;

private:
    QWidget* buildSettingFileGroup();
    QWidget* buildImageGroup();
    QWidget* buildImageSettingsGroup(QWidget* parent);
    QWidget* buildColorsGroup(QWidget* parent);
};

}  // namespace vandrel::gui
