// The commands of the page "Network transformation": reshaping, geography, saving, distances.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "core/World.h"
#include "core/WorldOperations.h"
#include "gui/CoreFacade.h"
#include "gui/KeepCurrentFolder.h"
#include "gui/NumberFormat.h"
#include "gui/TKorvathForm.h"

namespace vandrel::gui {

namespace {

const char* const textSaveFilter = "Text files (.txt)|*.txt|All Files (*.*)|*.*";

// What the status bar says before and after a transformation; the reshaping ones say nothing.
struct TransformationTexts {
    std::string before;
    std::string after;
};

// All three messages are built whatever the kind, but only `FixedLength` uses `length`: with 1000
// it gives "Transforming drainage to segments of 1000 meters..." before, and the same text with
// "done." after. Any other kind falls to the default with two empty strings, which
// `transformation` takes as nothing to say.
TransformationTexts textsOf(Transformation kind, int32_t length) {
    const std::string metres =
        "Transforming drainage to segments of " + std::to_string(length) + " meters...";
    const std::string lengths = "Calculating length of segments based on the geographical location ...";
    const std::string positions = "Calculating the coordinates of the segments given the nodes ...";
    switch (kind) {
        case Transformation::FixedLength:
            return {metres, metres + "    done."};
        case Transformation::LengthsFromGeography:
            return {lengths, lengths + " done!"};
        case Transformation::PositionsFromNodes:
            return {positions, positions + " done!"};
        default:
            return {};
    }
}

// The value a transformation takes from its box, read before anything changes.
int32_t valueFor(Transformation kind, const NetworkPage& n) {
    const QLineEdit* box = kind == Transformation::DeleteUpperMost            ? n.EditResizeNoRounds
                           : kind == Transformation::SmallestWithSideSegments ? n.EditResizeSideSeg
                           : kind == Transformation::FixedLength              ? n.EditResizeFixedLengthSegs
                                                                              : nullptr;
    // A kind without a box gets 0. With a box, `readInteger` throws on empty text or anything else
    // that is not a whole number.
    return box ? readInteger(box->text().toStdString()) : 0;
}

}  // namespace

// `which` has to be the number of a `Transformation`, since the cast takes any int as it comes.
void TKorvathForm::transformation(int which) {
    const auto kind = static_cast<Transformation>(which);
    runCommand([this, kind] {
        // Read outside the long command, so that a bad number throws before the selection is
        // dropped or the drainage touched.
        const int32_t value = valueFor(kind, ui_.network);
        longCommand(RunControl::Kind::Transformation, [this, kind, value] {
            const TransformationTexts texts = textsOf(kind, value);
            if (!texts.before.empty()) showStatus(texts.before);
            const bool reshapes =
                kind != Transformation::LengthsFromGeography && kind != Transformation::PositionsFromNodes;
            // The active segment is held as a raw pointer into the drainage. A reshaping may
            // delete that segment, so the pointer has to go before `transform` runs, not after it.
            if (reshapes) forgetActiveSegment();
            transform(*world_, kind, value);
            if (reshapes) showNetwork();
            // Reached only when `transform` and `showNetwork` return normally; an exception leaves
            // the "done" text unsaid.
            if (!texts.after.empty()) showStatus(texts.after);
        });
    });
}

void TKorvathForm::BitBtnResizeDeleteActiveSegmentClick() {
    longCommand(RunControl::Kind::Transformation, [this] {
        // Copied first because the next call gives up the selection. The form thus no longer
        // refers to the segment when it is deleted, and with nothing selected only the display is
        // renewed.
        TSegment* segment = state_.activeSegment;
        forgetActiveSegment();
        if (segment) vandrel::deleteSegment(*world_, segment);
        showNetwork();
    });
}

void TKorvathForm::BitBtnSaveDrainageClick() {
    runCommand([this] {
        const TSettings& s = world_->settings;
        const std::string folder = projectFolder();
        // Folder and file name are joined as they are, so `projectFolder()` has to end with its
        // separator.
        saveSegmentFile(*world_, folder + s.segmentFile);
        saveNodeFile(*world_, folder + s.nodeFile);
    });
}

void TKorvathForm::BitBtnSaveDrainageAsClick() {
    runCommand([this] {
        // Lives until the lambda ends and so spans both dialogs. They are independent: cancelling
        // the first still brings up the second, and just one of the two files may be written.
        KeepCurrentFolder keep;
        if (const auto segments =
                prompter_->saveFile({"Save segments ...", textSaveFilter, "txt", "Segments.txt"})) {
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
        // Declared outside the block so that the choice outlives `keep`, which ends with the
        // dialog, before the calculation starts.
        std::optional<QString> chosen;
        {
            KeepCurrentFolder keep;
            chosen = prompter_->saveFile(
                {"Save distances between samples ...", textSaveFilter, {}, "Sample_Distances.txt"});
        }
        if (chosen) {
            // The table is completed in memory before the file is opened. Opening truncates, so an
            // exception from `writeDistances` leaves an existing file as it was.
            std::ostringstream table;
            writeDistances(*world_, table);
            std::ofstream out(chosen->toStdString(), std::ios::binary | std::ios::trunc);
            out << table.str();
            // Flushing here brings out write errors that the destructor would swallow. A file that
            // could not be opened ends here too, because the stream is then already in a failed
            // state.
            if (!out.flush()) throw TException("File '" + chosen->toStdString() + "' could not be written!");
        }
        showStatus("Calculating distances...    done.");
    });
}

}  // namespace vandrel::gui
