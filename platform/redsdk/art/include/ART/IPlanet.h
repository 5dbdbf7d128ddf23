#pragma once

#include "ART/Types.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

namespace ART {

// The earth: a flat earth whose surface is the plane z = 0 of planet space (x east, y north,
// z up), with an atlas (its ground) or an environment image (sky and lighting), the sun, and
// the geometry instances placed on it. Float matrices keep their precision near the origin,
// which a globe of the true radius would not give.
class IPlanet : public virtual RED::Object {
public:
    // The local frame at a point (position: x, y, z): columns east, north, up, and the point as
    // translation. On the flat earth the axes are those of planet space everywhere.
    virtual RED_RC GetTangentAxisSystem(RED::Matrix& frame, const double* position) const = 0;
    // 0: the flat earth has no curvature.
    [[nodiscard]] virtual double GetRadius() const = 0;
    // The distance at which the sun is placed (one astronomical unit, in metres).
    [[nodiscard]] virtual double GetSunDistance() const = 0;

    // The sun's placement, inverted: the matrix taking planet space into the sun's frame. The
    // sun lies at its inverse's translation; the sun's light comes from there towards the origin.
    virtual RED_RC SetSunMatrix(const RED::Matrix& planetToSun) = 0;
    // Unit direction towards the sun (planet space); (0, 0, 1) until a sun is set.
    [[nodiscard]] virtual RED::Vector3 GetSunDirection() const = 0;

    // The atlas (the ground), or null.
    [[nodiscard]] virtual RED::Object* GetAtlas() const = 0;
    [[nodiscard]] virtual bool HasAtlas() const = 0;
    // Sets or removes (null) the atlas; an atlas replaces the environment (the atlas stays the
    // caller's: delete it through the asset manager).
    virtual RED_RC SetAtlas(RED::ObjectRef atlas) = 0;
    // Lights the world with a spherical (equirectangular, bottom row towards the nadir) image
    // and shows it as the background: the real-time view uses its mean colours (the upper half's
    // as ambient light, the band above the horizon's as background), times intensityScale. The
    // earth takes the image (deletes it when replaced) and drops its atlas. matrix (orientation)
    // and radius (drawing distance, positive) do not change the mean colours. A null image
    // removes it.
    virtual RED_RC SetEnvironment(RED::ObjectRef image, double intensityScale, const RED::Matrix& matrix,
                                  double radius) = 0;
    [[nodiscard]] virtual RED::Object* GetEnvironment() const = 0;

    // Places a geometry instance on the earth with its matrix (planet space); adding it again
    // only moves it. Instances stay the caller's: deleting one removes it from the earth.
    virtual RED_RC AddGeometry(RED::ObjectRef instance, const RED::Matrix& matrix) = 0;
    virtual RED_RC RemoveGeometry(RED::ObjectRef instance) = 0;
    // Takes a geometry's (or an instance's geometry's) material changes into the picture.
    virtual RED_RC RefreshGeometry(RED::ObjectRef geometry) = 0;
    virtual RED_RC GetGeometriesCount(int& count) const = 0;
};

} // namespace ART
