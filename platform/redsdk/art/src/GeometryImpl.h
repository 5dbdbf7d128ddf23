#pragma once

#include "ART/IGeometry.h"
#include "KitAccess.h"
#include "RED/LayerSet.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace RED {
class ITransformShape;
}

namespace ART::detail {

class WorldLightImpl;
class WorldMaterialImpl;

// A snapshot of a kit shape subtree: copies of its transforms, meshes (sharing the source's
// arrays) and lights, each mesh drawn with the kit material of its slot, which is made from the
// slot's world-module material. The copies remember their sources for picking.
class GeometryImpl final : public IGeometry {
public:
    GeometryImpl() = default;
    ~GeometryImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Geometry; }

    // Takes the snapshot (once, right after construction).
    RED_RC build(RED::Object* root, const RED::LayerSet& layers,
                 const std::vector<std::string>& excludedNames,
                 const std::unordered_map<std::string, std::string>& idToNames);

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

    // The root of the copies (instances hang it under their transforms), null once gone.
    [[nodiscard]] RED::ITransformShape* snapshotRoot() const;
    // The source of a copy (null when unknown or gone).
    [[nodiscard]] RED::Object* sourceOf(const RED::Object* copy) const;
    // Rebuilds every slot's kit material.
    void refreshAll();

private:
    struct Slot {
        WorldMaterialImpl* material = nullptr; // owned
        Handle<RED::Object> source;
        RED::Object* drawn = nullptr; // kit material, owned
        bool highlighted = false;
    };

    RED::Object* copy(RED::Object* source, RED::Object* inheritedMaterial, const RED::LayerSet& layers,
                      const std::vector<std::string>& excludedNames,
                      const std::unordered_map<std::string, std::string>& idToNames, int depth);
    RED::Object* copyMesh(RED::Object* source);
    RED::Object* copyLight(RED::Object* source);
    int slotOf(RED::Object* sourceMaterial, const std::unordered_map<std::string, std::string>& idToNames);
    RED_RC refreshSlot(Slot& slot);

    Handle<RED::Object> m_root;
    std::vector<Handle<RED::Object>> m_transforms; // every copied transform (they are ours to delete)
    std::unordered_map<const RED::Object*, RED::Object*> m_copies;         // source -> copy
    std::unordered_map<const RED::Object*, Handle<RED::Object>> m_sources; // copy -> source
    std::vector<Slot> m_slots;
    std::vector<WorldLightImpl*> m_lights; // owned
    int m_meshes = 0;
    int m_levelOfDetail = 0;
    double m_pickingTolerance = 0.01;
};

} // namespace ART::detail
