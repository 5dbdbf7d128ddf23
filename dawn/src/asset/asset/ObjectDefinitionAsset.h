#pragma once

#include "asset/BaseAsset.h"

#include <string>
#include <vector>

namespace quorin::dawn {

// An object as a definition entity holds it: the address of its mesh asset and one material
// address per material slot, with the slots' names.
class ObjectDefinitionAsset final : public BaseAsset {
public:
    explicit ObjectDefinitionAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}
    ObjectDefinitionAsset(const ObjectDefinitionAsset& other) = default;

    // A new object definition at `level`, populated.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel level) override;
    // Links the entity to the entities of the asset's mesh and materials (made through the
    // library at the entity's level when the document has none to share) and gives it the slot
    // names, each through its undoable edit. A mesh or material already linked under the same
    // address stays; a material address repeated over several slots gets one entity; an invalid
    // mesh address unlinks the mesh.
    void populate(Document& document, entt::entity entity) override;
    // Takes the addresses of the entity's mesh and materials (empty for a missing one) and its
    // slot names.
    void updateFrom(Document& document, entt::entity entity) override;

    // "nb_materiaux": the number of material slots.
    [[nodiscard]] AssetInfo info() const override;
    // The materials in slot order, then the mesh.
    [[nodiscard]] std::vector<Uri> dependencies() const override;
    // The mesh and every material take their image; the list keeps its length.
    void remap(const UriMap& images) override;
    // The mesh's address, the slot names, then the u64 number of materials and their addresses.
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    [[nodiscard]] const Uri& mesh() const noexcept { return m_mesh; }
    [[nodiscard]] const std::vector<std::string>& slotNames() const noexcept { return m_slotNames; }
    [[nodiscard]] const std::vector<Uri>& materials() const noexcept { return m_materials; }

    void setMesh(const Uri& mesh);
    // Sets the slot materials. With as many materials as before the slots keep their names;
    // otherwise every slot is named again after its position ("Slot 1", "Slot 2", ...).
    void setMaterials(const std::vector<Uri>& materials);
    void setSlotNames(const std::vector<std::string>& names);

private:
    Uri m_mesh;
    std::vector<std::string> m_slotNames;
    std::vector<Uri> m_materials;
};

} // namespace quorin::dawn
