// The window's settings.ini on any text: what reads whole is written back and reads again the same.
#include <sstream>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "gui/WindowSettingsFile.h"

// Compares two parsed records rather than two texts, so an input may differ in layout from what
// the writer produces and still pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    gui::WindowSettingsFile values;
    // Refused text is an ordinary outcome and ends the run without a finding.
    if (!gui::readWindowSettings(fuzz::textOf(data, size), values)) return 0;
    std::ostringstream written;
    gui::writeWindowSettings(written, values);
    gui::WindowSettingsFile again;
    // This text comes from the writer, so here a refusal is a finding.
    fuzz::require(gui::readWindowSettings(written.str(), again), "written settings read again");
    // Colours are compared as the sequences colorsInFileOrder gives for each record, through const
    // access on both sides.
    fuzz::require(again.projectFile == values.projectFile && again.segmentWidth == values.segmentWidth &&
                      again.refreshRate == values.refreshRate &&
                      again.refreshBitmap == values.refreshBitmap && again.imageRatio == values.imageRatio &&
                      again.sumStats == values.sumStats &&
                      vandrel::gui::colorsInFileOrder(std::as_const(again.colors)) ==
                          vandrel::gui::colorsInFileOrder(std::as_const(values.colors)),
                  "settings read back are the ones written");
    return 0;
}
