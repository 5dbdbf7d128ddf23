#pragma once

#include "api/BoundingBox3.h"
#include "asset/BaseAsset.h"
#include "asset/asset/MeshSection.h"

#include <memory>
#include <vector>

namespace quorin::dawn {

// The geometry of an imported or generated object: its sections and their common bounding box.
class MeshAsset final : public BaseAsset {
public:
    // No section; the box is the empty box (min 1e7, max -1e7).
    explicit MeshAsset(const AssetDescriptor& descriptor);
    // Copies every section, so that the copy's geometry is its own.
    MeshAsset(const MeshAsset& other);

    // A new mesh entity at `level`, populated.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel level) override;
    // Writes the bounding box through its undoable edit and drops, undoably, the replaced
    // texture coordinates of every section, so that the entity shows the asset's own.
    void populate(Document& document, entt::entity entity) override;

    // "sections_count", "nb_points" (vertices of all sections), "nb_triangles".
    [[nodiscard]] AssetInfo info() const override;
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    // Appends a section. A triangle section with a NaN vertex coordinate is refused (false):
    // neither the rasteriser nor the ray tracer can draw it, and it would poison the bounding box
    // and the acceleration structures. A NaN normal of an accepted triangle section is repaired:
    // it takes the face normal of the first triangle that uses its vertex (a vertex used only by
    // degenerate triangles keeps it). `load` reads every triangle section through here.
    bool addSection(std::shared_ptr<MeshSection> section);
    [[nodiscard]] const std::vector<std::shared_ptr<MeshSection>>& sections() const noexcept {
        return m_sections;
    }
    [[nodiscard]] const BoundingBox3& boundingBox() const noexcept { return m_boundingBox; }
    void setBoundingBox(const BoundingBox3& box) noexcept { m_boundingBox = box; }

private:
    std::vector<std::shared_ptr<MeshSection>> m_sections;
    BoundingBox3 m_boundingBox;
};

} // namespace quorin::dawn
