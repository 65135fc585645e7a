// Positions and distances of the importer: double-precision great circles on the program's sphere,
// so that lengths summed over many short vertex steps keep their metres.
#pragma once

namespace vandrel::gis {

// Degrees WGS84, east and north positive.
struct LonLat {
    double lon = 0;
    double lat = 0;
};

inline constexpr double kEarthRadiusMetres = 6371000.0;

// Haversine distance in metres on the sphere of radius 6371 km that the simulator's own distances use.
double distanceMetres(LonLat a, LonLat b);

// The point a fraction `t` (0 ... 1) of the way from `a` to `b`, straight in longitude and latitude,
// which is as good as the great circle over the short steps between digitised vertices.
LonLat interpolate(LonLat a, LonLat b, double t);

// A flat frame in metres around one position, good for the few hundred metres of snapping.
class LocalFrame {
public:
    explicit LocalFrame(LonLat origin);
    double x(LonLat p) const;
    double y(LonLat p) const;

private:
    LonLat origin_;
    double metresPerDegreeLon_;
    double metresPerDegreeLat_;
};

// Distance in metres from `p` to the straight step a-b, and the fraction along the step of the
// closest point (clamped to 0 ... 1).
struct StepDistance {
    double metres;
    double t;
};
StepDistance distanceToStep(LonLat p, LonLat a, LonLat b);

}  // namespace vandrel::gis
