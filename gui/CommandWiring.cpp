// Which button runs which command.
#include <QLineEdit>
#include <QPushButton>

#include "gui/CoreFacade.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui {

namespace {

// Ties the buttons of the file, demography, genetic and network pages to the commands of the main
// form. Every connection goes through one small helper, with the form as context object. Commands
// with a handler of their own are connected one by one; those that differ only in a text box or a
// kind of transformation come from local tables of pairs, walked by a loop.
template <class Handler>
void onClick(QPushButton* button, QObject* context, Handler handler) {
    // The context ends the connection when it is destroyed, so no click reaches a handler whose
    // captured form is gone. The handlers take no argument; Qt drops the checked flag that clicked
    // carries.
    QObject::connect(button, &QPushButton::clicked, context, handler);
}

}  // namespace

// The page widgets must exist before this runs, as their pointers are read here. Run it once per
// form: a second call would connect each lambda again and one click would run its command twice.
void TKorvathForm::connectCommands() {
    const FilePage& f = ui_.file;
    onClick(f.LoadSettingsBitBtn, this, [this] { LoadSettingsBitBtnClick(); });
    onClick(f.OpenSettingsBitBtn, this, [this] { OpenSettingsBitBtnClick(); });
    onClick(f.SaveSettingsBitBtn, this, [this] { SaveSettingsBitBtnClick(); });
    onClick(f.SaveSettingsAsBitBtn, this, [this] { SaveSettingsasBitBtnClick(); });
    onClick(f.Button_ViewSettingsFile, this, [this] { Button_ViewSettingsFileClick(); });
    onClick(f.BitBtnExit, this, [this] { close(); });

    const DemographyPage& d = ui_.demography;
    onClick(d.LoadData, this, [this] { LoadDataClick(); });
    onClick(d.RunSimul, this, [this] { RunSimulClick(); });
    onClick(d.BitBtnStopDemography, this, [this] { StopClick(); });
    const std::pair<QPushButton*, QLineEdit*> browsed[] = {
        {d.BitBtnInitialPop, d.EditInitialPopFile},
        {d.BitBtnDynamicEnvironment, d.EditDynamicEnvironmentFile},
        {d.BitBtnNodeFile, d.EditNodeFile},
        {d.BitBtnSegmentFile, d.EditSegmentFile}};
    // The init capture copies the pointer, so the handler does not depend on the local table,
    // which is gone when a click comes.
    for (const auto& [button, box] : browsed) onClick(button, this, [this, box = box] { browseFile(box); });

    const GeneticPage& g = ui_.genetic;
    const std::pair<QPushButton*, QLineEdit*> edited[] = {
        {d.BitBtnInitialPopFile, d.EditInitialPopFile},
        {d.BitBtnEditDynmaicEnvironmentFile, d.EditDynamicEnvironmentFile},
        {d.BitBtnEditNodeFile, d.EditNodeFile},
        {d.BitBtnEditSegmentFile, d.EditSegmentFile},
        {g.BitBtn_ViewSimulationParameterFile, g.EditInputFileNameCoalSims}};
    for (const auto& [button, box] : edited) {
        onClick(button, this, [this, box = box] {
            // The path is put together at the click, from the folder and text of that moment, with
            // no separator added between them.
            runCommand([this, box] { openInEditor(QString::fromStdString(projectFolder()) + box->text()); });
        });
    }
    onClick(g.OpenSimulationFileBitBtn, this, [this] { OnClickButtonSimParamInputFile(); });
    onClick(g.BitBtnSimulateGenetics, this, [this] { BitBtnSimulateGeneticsClick(); });
    onClick(g.BitBtnStopGenetics, this, [this] { StopClick(); });

    const NetworkPage& n = ui_.network;
    onClick(n.BitBtnResizeGetWorld, this, [this] { BitBtnResizeGetWorldClick(); });
    onClick(n.BitBtnSaveDrainage, this, [this] { BitBtnSaveDrainageClick(); });
    onClick(n.BitBtnSaveDrainageAs, this, [this] { BitBtnSaveDrainageAsClick(); });
    onClick(n.BitBtnGetDistances, this, [this] { BitBtnGetDistancesClick(); });
    onClick(n.BitBtnResizeDeleteActiveSegment, this, [this] { BitBtnResizeDeleteActiveSegmentClick(); });
    const std::pair<QPushButton*, Transformation> reshaping[] = {
        {n.BitBtnResizeByRemovingLoops, Transformation::RemoveLoops},
        {n.BitBtnResizeToDrainageWithSample, Transformation::KeepSampled},
        {n.BitBtnResizeByDeletingUpperMostSeg, Transformation::DeleteUpperMost},
        {n.BitBtnResizeSmallestDrainageWithSideSeg, Transformation::SmallestWithSideSegments},
        {n.BitBtnResizeFixedLengthSegs, Transformation::FixedLength},
        {n.BitBtnCalculateLength, Transformation::LengthsFromGeography},
        {n.BitBtnCalcCoordinates, Transformation::PositionsFromNodes}};
    for (const auto& [button, kind] : reshaping) {
        // The kind travels as its integer value, fixed per button when connected.
        onClick(button, this, [this, kind = kind] { transformation(static_cast<int>(kind)); });
    }
}

}  // namespace vandrel::gui
