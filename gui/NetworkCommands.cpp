// The commands of the page "Network transformation": reshaping, geography, saving, distances.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "gui/CoreFacade.h"
#include "gui/KeepCurrentFolder.h"
#include "gui/NumberFormat.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui {

namespace {

const char* const textSaveFilter = "Text files (.txt)|*.txt|All Files (*.*)|*.*";

}  // namespace

// Each reshaping runs as one long command; the image follows the new drainage.
void TKorvathForm::transformation(int which) {
    runCommand([this, which] {
        const auto kind = static_cast<Transformation>(which);
        const NetworkPageControls& n = ui_.network;
        int32_t value = 0;
        if (kind == Transformation::DeleteUpperMost) value = readInteger(n.EditResizeNoRounds->text().toStdString());
        if (kind == Transformation::SmallestWithSideSegments) value = readInteger(n.EditResizeSideSeg->text().toStdString());
        if (kind == Transformation::FixedLength) value = readInteger(n.EditResizeFixedLengthSegs->text().toStdString());
        auto running = runControl_.begin(RunControl::Kind::Transformation);
        applyEnabling();
        setBusy();
        const std::string length = std::to_string(value);
        if (kind == Transformation::FixedLength) {
            showStatus("Transforming drainage to segments of " + length + " meters...");
        } else if (kind == Transformation::LengthsFromGeography) {
            showStatus("Calculating length of segments based on the geographical location ...");
        } else if (kind == Transformation::PositionsFromNodes) {
            showStatus("Calculating the coordinates of the segments given the nodes ...");
        }
        const bool reshapes = kind != Transformation::LengthsFromGeography && kind != Transformation::PositionsFromNodes;
        if (reshapes) forgetActiveSegment();
        transform(*world_, kind, value);
        if (reshapes) showNetwork();
        if (kind == Transformation::FixedLength) {
            showStatus("Transforming drainage to segments of " + length + " meters...    done.");
        } else if (kind == Transformation::LengthsFromGeography) {
            showStatus("Calculating length of segments based on the geographical location ... done!");
        } else if (kind == Transformation::PositionsFromNodes) {
            showStatus("Calculating the coordinates of the segments given the nodes ... done!");
        }
    });
}

void TKorvathForm::BitBtnResizeDeleteActiveSegmentClick() {
    runCommand([this] {
        auto running = runControl_.begin(RunControl::Kind::Transformation);
        TSegment* segment = state_.activeSegment;
        forgetActiveSegment();
        if (segment) deleteSegment(*world_, segment);
        showNetwork();
    });
}

void TKorvathForm::BitBtnSaveDrainageClick() {
    runCommand([this] {
        const TSettings& s = settingsOf(*world_);
        const std::string folder = projectFolder();
        saveSegmentFile(*world_, folder + s.segmentFile);
        saveNodeFile(*world_, folder + s.nodeFile);
    });
}

void TKorvathForm::BitBtnSaveDrainageAsClick() {
    runCommand([this] {
        KeepCurrentFolder keep;
        if (const auto segments = prompter_->saveFile({"Save segments ...", textSaveFilter, "txt", "Segments.txt"})) {
            saveSegmentFile(*world_, segments->toStdString());
        }
        if (const auto nodes = prompter_->saveFile({"Save nodes ...", textSaveFilter, "txt", "Nodes.txt"})) {
            saveNodeFile(*world_, nodes->toStdString());
        }
    });
}

void TKorvathForm::BitBtnGetDistancesClick() {
    runCommand([this] {
        setBusy();
        showStatus("Calculating distances...");
        std::optional<QString> chosen;
        {
            KeepCurrentFolder keep;
            chosen = prompter_->saveFile({"Save distances between samples ...", textSaveFilter, {},
                                          "Sample_Distances.txt"});
        }
        if (chosen) {
            std::ostringstream table;
            writeDistances(*world_, table);
            std::ofstream out(chosen->toStdString(), std::ios::binary | std::ios::trunc);
            out << table.str();
            if (!out.flush()) throw TException("File '" + chosen->toStdString() + "' could not be written!");
        }
        showStatus("Calculating distances...    done.");
    });
}

}  // namespace vandrel::gui
