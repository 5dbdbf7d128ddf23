#pragma once

#include "ART/IGeometry.h"
#include "KitAccess.h"

namespace RED {
class ITransformShape;
}

namespace ART::detail {

class GeometryImpl;

// A placement of a geometry: a kit transform holding the geometry's snapshot. Answers the
// geometry's slots and lights as its own.
class GeometryInstanceImpl final : public IGeometry, public IGeometryInstance {
public:
    explicit GeometryInstanceImpl(GeometryImpl& geometry);
    ~GeometryInstanceImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_GeometryInstance; }

    RED_RC SetMatrix(const RED::Matrix& matrix) override;
    [[nodiscard]] const RED::Matrix& GetMatrix() const override { return m_matrix; }
    [[nodiscard]] RED::Object* GetGeometry() const override;
    RED_RC SetBackdrop(bool backdrop) override;
    [[nodiscard]] bool IsBackdrop() const override;

    RED_RC SetLevelOfDetail(int level) override;
    RED_RC SetPickingTolerance(double tolerance) override;
    RED_RC RefreshMaterial(bool& needPlanetRefresh, int index) override;
    RED_RC GetMaterialsCount(int& count) const override;
    RED_RC GetMaterial(RED::Object*& material, RED::Object*& source, int index) const override;
    RED_RC SetMaterialHighlight(int index, bool on) override;
    RED_RC GetHighlightedMaterials(std::vector<int>& indices) const override;
    RED_RC GetLightsCount(int& count) const override;
    RED_RC GetLight(RED::Object*& light, int index) const override;
    [[nodiscard]] GEOMETRY_TYPE GetGeometryType() const override;

    [[nodiscard]] GeometryImpl* geometry() const { return m_geometry.get(); }
    // The kit transform placing the snapshot (null once gone).
    [[nodiscard]] RED::ITransformShape* transform() const;

private:
    // The geometry, or null after reporting that it is gone.
    [[nodiscard]] GeometryImpl* liveGeometry(const char* call) const;

    Handle<GeometryImpl> m_geometry;
    Handle<RED::Object> m_transform;
    RED::Matrix m_matrix;
};

} // namespace ART::detail
