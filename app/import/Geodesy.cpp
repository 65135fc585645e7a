// Great-circle distances and small flat frames for the importer.
#include "app/import/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vandrel::gis {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
}

double distanceMetres(LonLat a, LonLat b) {
    const double phi1 = a.lat * kRadiansPerDegree;
    const double phi2 = b.lat * kRadiansPerDegree;
    const double dPhi = phi2 - phi1;
    const double dLambda = (b.lon - a.lon) * kRadiansPerDegree;
    const double s1 = std::sin(dPhi / 2);
    const double s2 = std::sin(dLambda / 2);
    // Rounding can lift the sum just above 1 for opposite points, where asin would give NaN. One
    // degree along a meridian comes out as about 111195 m.
    const double h = std::min(1.0, s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2);
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(h));
}

LonLat interpolate(LonLat a, LonLat b, double t) {
    return {a.lon + (b.lon - a.lon) * t, a.lat + (b.lat - a.lat) * t};
}

// A degree of longitude shrinks with the cosine of the origin's latitude: at 60 degrees it is half
// as long as at the equator.
LocalFrame::LocalFrame(LonLat origin)
    : origin_(origin),
      metresPerDegreeLon_(kEarthRadiusMetres * kRadiansPerDegree * std::cos(origin.lat * kRadiansPerDegree)),
      metresPerDegreeLat_(kEarthRadiusMetres * kRadiansPerDegree) {}

double LocalFrame::x(LonLat p) const {
    return (p.lon - origin_.lon) * metresPerDegreeLon_;
}
double LocalFrame::y(LonLat p) const {
    return (p.lat - origin_.lat) * metresPerDegreeLat_;
}

StepDistance distanceToStep(LonLat p, LonLat a, LonLat b) {
    const LocalFrame frame(p);
    const double ax = frame.x(a), ay = frame.y(a);
    const double dx = frame.x(b) - ax, dy = frame.y(b) - ay;
    const double squared = dx * dx + dy * dy;
    // As `p` is the frame's origin, the projection needs only a and the step: a = (-30, 40) and d
    // = (100, 0) give t = 3000 / 10000 = 0.3. A step of no length gives 0, and so the distance to
    // `a`.
    double t = squared > 0 ? -(ax * dx + ay * dy) / squared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    // The closest point's own great-circle distance, so that it agrees with the snapping of ends.
    return {distanceMetres(p, interpolate(a, b, t)), t};
}

}  // namespace vandrel::gis
