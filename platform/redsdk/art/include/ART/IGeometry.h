#pragma once

#include "ART/Types.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

#include <vector>

namespace ART {

// A geometry of the world: a snapshot of a kit shape subtree taken by the asset manager. Each
// distinct kit material of its meshes becomes a material slot with a world-module material
// (IMaterial) made from it; each light shape becomes a world-module light (ILight). Later
// edits of the source shapes do not reach the snapshot. A geometry instance answers this
// interface too, for the slots and lights of its geometry.
class IGeometry : public virtual RED::Object {
public:
    // The level of detail drawn (0: full; the snapshot has only that one).
    virtual RED_RC SetLevelOfDetail(int level) = 0;
    // Distance under which pick hits on the geometry are considered the same (default 0.01).
    virtual RED_RC SetPickingTolerance(double tolerance) = 0;

    // Rebuilds what draws slot index (-1: every slot) from its world-module material.
    // needPlanetRefresh tells whether the earth must take the change (IPlanet::RefreshGeometry).
    virtual RED_RC RefreshMaterial(bool& needPlanetRefresh, int index) = 0;

    virtual RED_RC GetMaterialsCount(int& count) const = 0;
    // The slot's world-module material and the kit material it was made from (null when that
    // is gone).
    virtual RED_RC GetMaterial(RED::Object*& material, RED::Object*& source, int index) const = 0;
    // Highlighting of a slot (the hovered material): drawn with a glow while on.
    virtual RED_RC SetMaterialHighlight(int index, bool on) = 0;
    virtual RED_RC GetHighlightedMaterials(std::vector<int>& indices) const = 0;

    virtual RED_RC GetLightsCount(int& count) const = 0;
    virtual RED_RC GetLight(RED::Object*& light, int index) const = 0;

    // GT_MESH for a geometry with meshes (or nothing), GT_LIGHT for one made of lights only.
    [[nodiscard]] virtual GEOMETRY_TYPE GetGeometryType() const = 0;
};

// A placement of a geometry: the geometry's shapes under a matrix.
class IGeometryInstance : public virtual RED::Object {
public:
    // Instance space to planet space.
    virtual RED_RC SetMatrix(const RED::Matrix& matrix) = 0;
    [[nodiscard]] virtual const RED::Matrix& GetMatrix() const = 0;
    // The geometry, or null when it was deleted.
    [[nodiscard]] virtual RED::Object* GetGeometry() const = 0;
    // Makes the instance a backdrop of the real-time view (the scene's ground): it shows only
    // where no other opaque surface is drawn, so the scene's own surfaces win over it wherever
    // they meet it, in its plane too.
    virtual RED_RC SetBackdrop(bool backdrop) = 0;
    [[nodiscard]] virtual bool IsBackdrop() const = 0;
};

} // namespace ART
