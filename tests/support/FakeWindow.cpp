/*
 * Stores slider, time and dialog calls for the test to inspect, and answers bitmap and OK/Cancel
 * questions from fields set beforehand.
 */
#include "support/FakeWindow.h"

namespace vandrel::test {

void FakeWindow::startTimeSlider(int32_t labelMin, int32_t labelMax, int32_t generations) {
    sliderMin = labelMin;
    sliderMax = labelMax;
    sliderGenerations = generations;
    ++sliderStarts;
}

void FakeWindow::setDisplayTime(int32_t generation, bool) {
    displayTimes.push_back(generation);
}

bool FakeWindow::bitmapSwitch(DisplayMode mode) {
    switch (mode) {
        case Density:
            return densityBitmap;
        case Migration:
            return migrationBitmap;
        case Occupation:
            return occupationBitmap;
        default:
            // Other modes have no field here, so their bitmaps stay off.
            return false;
    }
}

bool FakeWindow::askOkCancel(const std::string& text, const std::string& caption) {
    // Both kinds of dialog share this list, which keeps their order.
    messages.emplace_back(text, caption);
    return answerOk;
}

void FakeWindow::showMessage(const std::string& text, const std::string& caption) {
    messages.emplace_back(text, caption);
}

}  // namespace vandrel::test
