/*
 * Places one geometry in the world: the instance owns a kit transform and hangs the geometry's
 * snapshot root under it. Matrix and backdrop calls act on that transform, so they concern this
 * placement alone. The slot, light, detail and picking calls are passed to the geometry, so what
 * they change is shared with other instances of it. Both objects are held by handles that read
 * null once their target is deleted; methods check them on each call and do not rely on the
 * geometry outliving the instance.
 */
#include "GeometryInstanceImpl.h"

#include "GeometryImpl.h"
#include "core/FrameGate.h"

#include "RED/Factory.h"
#include "RED/ITransformShape.h"

#include <string>

namespace ART::detail {

GeometryInstanceImpl::GeometryInstanceImpl(GeometryImpl& geometry) : m_geometry(&geometry) {
    RED::Object* transform = RED::Factory::CreateInstance(RED::CID_TransformShape);
    m_transform = Handle<RED::Object>(transform);
    // This is the one place where the snapshot is attached. If the root is already gone, the
    // instance still gets its transform, but with nothing under it.
    if (RED::ITransformShape* root = geometry.snapshotRoot()) {
        transform->As<RED::ITransformShape>()->AddChild(root, RED_SHP_DAG_UPDATE, kitState());
    }
}

GeometryInstanceImpl::~GeometryInstanceImpl() {
    // Deletes the instance's own transform only. The snapshot below it belongs to the geometry and
    // may hang under other instances too.
    deleteKitObject(m_transform.get());
}

RED::ITransformShape* GeometryInstanceImpl::transform() const {
    RED::Object* transform = m_transform.get();
    return transform ? transform->As<RED::ITransformShape>() : nullptr;
}

// Reports the failure under the public name passed in call, so the message names the method the
// user called. Callers still have to return RED_INVALID_OBJECT themselves when they get null.
GeometryImpl* GeometryInstanceImpl::liveGeometry(const char* call) const {
    GeometryImpl* geometry = m_geometry.get();
    if (!geometry) {
        fail(RED_INVALID_OBJECT, std::string(call) + ": the instance's geometry was deleted");
    }
    return geometry;
}

RED_RC GeometryInstanceImpl::SetMatrix(const RED::Matrix& matrix) {
    RED_KIT_ENTRY();
    RED::ITransformShape* placement = transform();
    if (!placement) {
        return fail(RED_INVALID_OBJECT,
                    "ART::IGeometryInstance::SetMatrix: the instance's transform is gone");
    }
    // Stored only once the transform is known to exist, so GetMatrix keeps answering the former
    // matrix when the transform is gone.
    m_matrix = matrix;
    return placement->SetMatrix(&matrix, kitState());
}

RED::Object* GeometryInstanceImpl::GetGeometry() const {
    RED_KIT_ENTRY();
    return m_geometry.get();
}

RED_RC GeometryInstanceImpl::SetBackdrop(bool backdrop) {
    RED_KIT_ENTRY();
    RED::ITransformShape* placement = transform();
    if (!placement) {
        return fail(RED_INVALID_OBJECT, "ART::IGeometryInstance::SetBackdrop: the instance's transform is gone");
    }
    return placement->SetBackdrop(backdrop);
}

bool GeometryInstanceImpl::IsBackdrop() const {
    RED_KIT_ENTRY();
    const RED::ITransformShape* placement = transform();
    // A lost transform reads as not being a backdrop, without an error report.
    return placement != nullptr && placement->IsBackdrop();
}

RED_RC GeometryInstanceImpl::SetLevelOfDetail(int level) {
    RED_KIT_ENTRY();
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::SetLevelOfDetail");
    return geometry ? geometry->SetLevelOfDetail(level) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::SetPickingTolerance(double tolerance) {
    RED_KIT_ENTRY();
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::SetPickingTolerance");
    return geometry ? geometry->SetPickingTolerance(tolerance) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::RefreshMaterial(bool& needPlanetRefresh, int index) {
    RED_KIT_ENTRY();
    // Outputs are reset before the geometry is looked up, so the caller gets a defined value even
    // when the call fails. The getters below follow the same order.
    needPlanetRefresh = false;
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::RefreshMaterial");
    return geometry ? geometry->RefreshMaterial(needPlanetRefresh, index) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::GetMaterialsCount(int& count) const {
    RED_KIT_ENTRY();
    count = 0;
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::GetMaterialsCount");
    return geometry ? geometry->GetMaterialsCount(count) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::GetMaterial(RED::Object*& material, RED::Object*& source, int index) const {
    RED_KIT_ENTRY();
    material = source = nullptr;
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::GetMaterial");
    return geometry ? geometry->GetMaterial(material, source, index) : RED_INVALID_OBJECT;
}

// The highlight flag is kept in the geometry's slot, so an instance of the same geometry sees a
// highlight set through another one.
RED_RC GeometryInstanceImpl::SetMaterialHighlight(int index, bool on) {
    RED_KIT_ENTRY();
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::SetMaterialHighlight");
    return geometry ? geometry->SetMaterialHighlight(index, on) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::GetHighlightedMaterials(std::vector<int>& indices) const {
    RED_KIT_ENTRY();
    indices.clear();
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::GetHighlightedMaterials");
    return geometry ? geometry->GetHighlightedMaterials(indices) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::GetLightsCount(int& count) const {
    RED_KIT_ENTRY();
    count = 0;
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::GetLightsCount");
    return geometry ? geometry->GetLightsCount(count) : RED_INVALID_OBJECT;
}

RED_RC GeometryInstanceImpl::GetLight(RED::Object*& light, int index) const {
    RED_KIT_ENTRY();
    light = nullptr;
    GeometryImpl* geometry = liveGeometry("ART::IGeometry::GetLight");
    return geometry ? geometry->GetLight(light, index) : RED_INVALID_OBJECT;
}

GEOMETRY_TYPE GeometryInstanceImpl::GetGeometryType() const {
    RED_KIT_ENTRY();
    // Skips liveGeometry because the return type has no room for an error: a lost geometry
    // silently answers GT_MESH.
    const GeometryImpl* geometry = m_geometry.get();
    return geometry ? geometry->GetGeometryType() : GT_MESH;
}

} // namespace ART::detail
