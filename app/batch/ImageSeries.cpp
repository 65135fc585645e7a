#include "app/batch/ImageSeries.h"

#include <QGuiApplication>
#include <iostream>

#include "core/World.h"
#include "image/NetworkImage.h"
#include "network/Drainage.h"
#include "util/Clock.h"
#include "util/OutputFiles.h"

namespace vandrel::batch {

bool imagesBuiltIn() {
    return true;
}

namespace {

// Standard error carries a run's progress and errors: Qt's remarks about the environment (no
// runtime folder, no session bus) stay out of it; only its errors get through.
void onlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << std::endl;
}

// A batch run may be on a machine without a display: Qt's GUI layer runs offscreen, whatever
// QT_QPA_PLATFORM says (the command line's -platform wins over it).
std::unique_ptr<QGuiApplication> startOffscreenGui() {
    if (QGuiApplication::instance()) return nullptr;
    static char name[] = "vandrel-batch";
    static char platformOption[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    static int argc = 3;
    qInstallMessageHandler(onlyQtErrors);
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

struct ImageSeries::Drawing {
    std::unique_ptr<QGuiApplication> application = startOffscreenGui();
    image::ImageState state;  // a new window's image settings

    Drawing() { state.sliderKnobVisible = true; }  // the simulations show the slider knob
};

ImageSeries::ImageSeries(ImageFileFormat format) : format_(format) {}

ImageSeries::~ImageSeries() = default;

void ImageSeries::write(DisplayMode mode, const std::string& path, const World& world, int32_t displayTime) {
    if (!world.drainage || !world.drainage->nodes) return;
    if (!drawing_) drawing_ = std::make_unique<Drawing>();
    image::ImageState& state = drawing_->state;
    // Every demographic simulation of a batch builds its drainage anew, so the frame is taken each time.
    state.frame = image::mapFrameOf(*world.drainage->nodes);
    state.displayTime = displayTime;
    const auto format = format_ == ImageFileFormat::Png ? image::ImageFormat::Png : image::ImageFormat::Bmp;
    const std::string file = pathForFormat(path, format_);
    if (image::drawImageToFile(mode, state, world, currentGeneration, file, format).drawn)
        noteOutputFile(file);
}

}  // namespace vandrel::batch
