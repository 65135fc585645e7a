// vandrel-batch built without Qt: the options of the image series are refused on the command line,
// and a project that asks for coalescence images fails with a clear message.
#include "app/batch/ImageSeries.h"
#include "util/TException.h"

namespace vandrel::batch {

bool imagesBuiltIn() {
    return false;
}

struct ImageSeries::Drawing {};

ImageSeries::ImageSeries(ImageFileFormat format) : format_(format) {}

ImageSeries::~ImageSeries() = default;

void ImageSeries::write(DisplayMode, const std::string&, const World&, int32_t) {
    throw TException("This vandrel-batch was built without images!");
}

}  // namespace vandrel::batch
