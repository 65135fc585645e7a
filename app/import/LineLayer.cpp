// GDAL's vector reading and OGR's reprojection, kept to this file so that nothing else sees GDAL.
#include "app/import/LineLayer.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace vandrel::gis {

namespace {

std::string lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values that
    // non-ASCII bytes have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// GDAL's own words for the last failure, if it has any.
std::string gdalReason() {
    const std::string message = CPLGetLastErrorMsg();
    return message.empty() ? std::string() : " (" + message + ")";
}

// GDAL reports through a global handler; while we read, its messages are collected instead of printed.
class QuietGdal {
public:
    // The reset clears failures from before this object, so that gdalReason and the check after
    // the reading loop see only what happened since. The quiet handler prints nothing, but GDAL
    // still remembers its last error.
    QuietGdal() {
        GDALAllRegister();
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    // Takes off the handler pushed above; push and pop must stay paired, which is why copying is
    // deleted.
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
};

bool isLine(OGRwkbGeometryType type) {
    // Flattening drops the Z and M variants, so a line with heights counts like a flat one.
    const OGRwkbGeometryType flat = wkbFlatten(type);
    return flat == wkbLineString || flat == wkbCircularString || flat == wkbCompoundCurve;
}

bool mayHoldLines(OGRwkbGeometryType type) {
    const OGRwkbGeometryType flat = wkbFlatten(type);
    // Collections and layers of unknown type may hold lines among other things; addGeometry sorts
    // them out feature by feature.
    return isLine(flat) || flat == wkbMultiLineString || flat == wkbMultiCurve ||
           flat == wkbGeometryCollection || flat == wkbUnknown;
}

OGRLayer* chooseLayer(GDALDataset& source, const std::string& fileName,
                      const std::optional<std::string>& name, std::ostream& log) {
    // A layer asked for by name is taken whatever geometry type it declares; if it has no lines,
    // readLineLayer reports that later.
    if (name) {
        if (OGRLayer* layer = source.GetLayerByName(name->c_str())) return layer;
        std::string names;
        for (OGRLayer* layer : source.GetLayers())
            names += (names.empty() ? "" : ", ") + std::string(layer->GetName());
        throw ImportError("File '" + fileName + "' has no layer '" + *name + "' (its layers: " + names + ")");
    }
    if (source.GetLayerCount() == 0) throw ImportError("File '" + fileName + "' holds no layer");
    // The first layer stands in when none declares a type that can hold lines. With the layers
    // "towns" (points) and "rivers" (lines), "rivers" is chosen. The returned pointer belongs to
    // the dataset and must not outlive it.
    OGRLayer* chosen = source.GetLayer(0);
    for (OGRLayer* layer : source.GetLayers()) {
        if (mayHoldLines(layer->GetGeomType())) {
            chosen = layer;
            break;
        }
    }
    if (source.GetLayerCount() > 1) {
        log << "File '" << fileName << "' has " << source.GetLayerCount() << " layers; reading '"
            << chosen->GetName() << "' (choose another with --layer)\n";
    }
    return chosen;
}

// To WGS84 longitude-latitude, or none when the layer has no spatial reference.
std::unique_ptr<OGRCoordinateTransformation> toWgs84(OGRLayer& layer, std::ostream& log) {
    const OGRSpatialReference* source = layer.GetSpatialRef();
    // Without a reference the coordinates are taken as degrees already, and checkLonLat refuses
    // them if they cannot be.
    if (!source) return nullptr;
    // A copy, because the axis order is changed next and the layer's own reference is const. Both
    // sides need the traditional order: WGS84 as EPSG defines it puts latitude first, which would
    // swap x and y.
    OGRSpatialReference from(*source);
    from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> transform(OGRCreateCoordinateTransformation(&from, &wgs84));
    if (!transform) {
        throw ImportError("The spatial reference of layer '" + std::string(layer.GetName()) +
                          "' cannot be transformed to WGS84 longitude and latitude" + gdalReason());
    }
    const char* name = from.GetName();
    // Only the message depends on this test; a layer already in WGS84 goes through the
    // transformation as well.
    if (!from.IsSame(&wgs84)) log << "Reprojecting from '" << (name ? name : "?") << "' to WGS84\n";
    return transform;
}

// What is gathered while the features are read. hasReference and elevationField must be set before
// the first feature, because checkLonLat picks its message by the one and addLine reads the other;
// -1 means no elevation field.
struct Reading {
    std::vector<SourceLine> lines;
    std::size_t otherGeometries = 0;
    int elevationField = -1;
    bool hasReference = false;
};

void checkLonLat(const Reading& reading, const OGRLayer& layer, double x, double y) {
    if (std::isfinite(x) && std::isfinite(y) && std::abs(x) <= 180 && std::abs(y) <= 90) return;
    const std::string where = " (a point at " + std::to_string(x) + ", " + std::to_string(y) + ")";
    const std::string name = const_cast<OGRLayer&>(layer).GetName();
    // The same bad point has two likely causes, so the advice differs: an undeclared projection
    // here, a wrongly declared one below. A point at 350000, 6700000 in a layer without a
    // reference ends here.
    if (!reading.hasReference) {
        throw ImportError("Layer '" + name +
                          "' has no spatial reference and its coordinates are not longitude and "
                          "latitude" +
                          where +
                          ": it looks projected; give it its spatial reference (for example "
                          "with ogr2ogr -a_srs) so that it can be reprojected");
    }
    throw ImportError("Layer '" + name +
                      "' has coordinates outside longitude and latitude after reprojection to "
                      "WGS84" +
                      where +
                      ": its spatial reference does not fit its coordinates (projected "
                      "coordinates in a layer read as longitude and latitude?)");
}

void addLine(const OGRLineString& line, const OGRFeature& feature, OGRCoordinateTransformation* transform,
             OGRLayer& layer, Reading& reading) {
    const int n = line.getNumPoints();
    std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size());
    for (int i = 0; i < n; ++i) {
        x[i] = line.getX(i);
        y[i] = line.getY(i);
        z[i] = line.getZ(i);
    }
    // Transforms the arrays in place, heights included. One point that fails stops the import,
    // rather than leaving a gap in the river.
    if (transform && n > 0 && !transform->Transform(n, x.data(), y.data(), z.data())) {
        throw ImportError("Feature " + std::to_string(feature.GetFID()) + " of layer '" + layer.GetName() +
                          "' could not be reprojected to WGS84" + gdalReason());
    }
    SourceLine source;
    source.featureId = feature.GetFID();
    for (int i = 0; i < n; ++i) {
        checkLonLat(reading, layer, x[i], y[i]);
        source.points.push_back({x[i], y[i]});
    }
    // getZ returns 0 for a line without heights, which would pass for a real height of 0. The ends
    // are read from the line and not from `z`, which the transformation may have changed.
    if (line.Is3D() && n > 0) {
        source.firstZ = line.getZ(0);
        source.lastZ = line.getZ(n - 1);
    }
    // A null field would read as 0 and make this line look like the lowest, so the elevation is
    // left unset instead.
    if (reading.elevationField >= 0 && feature.IsFieldSetAndNotNull(reading.elevationField)) {
        source.elevation = feature.GetFieldAsDouble(reading.elevationField);
    }
    reading.lines.push_back(std::move(source));
}

// Calls itself for the parts of a collection, however deeply nested. A multi-line of three parts
// becomes three source lines with one feature id.
void addGeometry(const OGRGeometry& geometry, const OGRFeature& feature,
                 OGRCoordinateTransformation* transform, OGRLayer& layer, Reading& reading) {
    const OGRwkbGeometryType flat = wkbFlatten(geometry.getGeometryType());
    if (flat == wkbLineString) {
        addLine(*geometry.toLineString(), feature, transform, layer, reading);
    } else if (isLine(flat)) {
        // Curves are approximated by straight steps. CurveToLine returns a new geometry that the
        // caller owns, hence the unique_ptr.
        const std::unique_ptr<OGRLineString> linear(geometry.toCurve()->CurveToLine());
        if (linear) addLine(*linear, feature, transform, layer, reading);
    } else if (OGR_GT_IsSubClassOf(flat, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
            addGeometry(*part, feature, transform, layer, reading);
        }
    } else {
        // Counts parts, not features: a multipoint of five points adds five.
        ++reading.otherGeometries;
    }
}

int elevationFieldOf(OGRLayer& layer, std::ostream& log) {
    OGRFeatureDefn* definition = layer.GetLayerDefn();
    // The wanted names form the outer loop, so their order in the list decides and not the order
    // of the layer's fields. A text field with a matching name is passed over and the search goes
    // on.
    for (const std::string& wanted : kElevationFieldNames) {
        for (int i = 0; i < definition->GetFieldCount(); ++i) {
            const OGRFieldDefn* field = definition->GetFieldDefn(i);
            const OGRFieldType type = field->GetType();
            if (lower(field->GetNameRef()) != wanted ||
                (type != OFTInteger && type != OFTInteger64 && type != OFTReal)) {
                continue;
            }
            log << "Elevation attribute: '" << field->GetNameRef() << "'\n";
            return i;
        }
    }
    return -1;
}

}  // namespace

std::vector<SourceLine> readLineLayer(const std::string& fileName,
                                      const std::optional<std::string>& layerName, std::ostream& log) {
    // Declared before the dataset and so destroyed after it: messages from closing the source stay
    // quiet too.
    const QuietGdal quiet;
    // GDAL's own test, so that its virtual paths (/vsigzip/, /vsizip/, ...) count as files too.
    VSIStatBufL status;
    if (VSIStatExL(fileName.c_str(), &status, VSI_STAT_EXISTS_FLAG | VSI_STAT_NATURE_FLAG) != 0) {
        throw ImportError("File '" + fileName + "' could not be opened!");
    }
    // A pipe or a device would block the reading or never end: a layer is a file, or a folder of them.
    if (!VSI_ISREG(status.st_mode) && !VSI_ISDIR(status.st_mode)) {
        throw ImportError("File '" + fileName + "' is not a regular file!");
    }
    const GDALDatasetUniquePtr source(
        GDALDataset::Open(fileName.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!source) {
        throw ImportError("File '" + fileName + "' is not a vector layer that GDAL can read" + gdalReason());
    }
    OGRLayer* layer = chooseLayer(*source, fileName, layerName, log);
    Reading reading;
    reading.hasReference = layer->GetSpatialRef() != nullptr;
    const std::unique_ptr<OGRCoordinateTransformation> transform = toWgs84(*layer, log);
    reading.elevationField = elevationFieldOf(*layer, log);

    std::size_t features = 0;
    // Starts at the first feature, whatever was read from the layer before.
    layer->ResetReading();
    for (const auto& feature : *layer) {
        ++features;
        // A feature without geometry is counted but adds nothing else.
        if (const OGRGeometry* geometry = feature->GetGeometryRef()) {
            addGeometry(*geometry, *feature, transform.get(), *layer, reading);
        }
    }
    // The loop ends in the same way at the last feature and at a read error; only GDAL's last
    // error tells them apart. This comes before the test for no lines, so that a damaged file is
    // not reported as one without rivers. Warnings do not stop the import.
    if (CPLGetLastErrorType() == CE_Failure) {
        throw ImportError("Layer '" + std::string(layer->GetName()) + "' of file '" + fileName +
                          "' could not be read" + gdalReason());
    }
    if (reading.lines.empty()) {
        throw ImportError("Layer '" + std::string(layer->GetName()) + "' of file '" + fileName +
                          "' holds no line features (" + std::to_string(features) + " features, " +
                          std::to_string(reading.otherGeometries) + " of them points or areas)");
    }
    log << "Read " << reading.lines.size() << " lines from " << features << " features of layer '"
        << layer->GetName() << "'";
    if (reading.otherGeometries > 0) log << "; ignored " << reading.otherGeometries << " points or areas";
    log << "\n";
    // A member of a local is not moved on return by itself; without std::move all the points would
    // be copied.
    return std::move(reading.lines);
}

}  // namespace vandrel::gis
