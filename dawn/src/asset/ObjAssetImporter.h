#pragma once

#include "asset/AssetImporter.h"

#include <cstdint>
#include <memory>

namespace quorin::dawn {

class FileConfigAsset;
class SceneGraphAsset;
struct ObjImportState;
struct ObjReadResult;

// Imports one Wavefront OBJ file with the MTL materials it names: a file-configuration asset and
// its scene graph, one realistic material per MTL material, and per OBJ shape a mesh (one
// triangle section per material the shape uses) with its object definition, placed once at the
// origin by the scene graph. Texture maps are imported as texture assets through the importer's
// texture request, which lets the user locate a missing file.
//
// The steps: the begin step parses the file, then textures, then materials, then per shape its
// mesh and its definition, then the finalization, which fails when no shape was read.
class ObjAssetImporter final : public AssetImporter {
public:
    ObjAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor);
    ~ObjAssetImporter() override;

    // True when the scene graph places at least one definition; otherwise journals why not.
    [[nodiscard]] bool checkCompletion();

protected:
    [[nodiscard]] bool import() override;
    [[nodiscard]] bool finalize() override { return checkCompletion(); }

private:
    [[nodiscard]] bool readTextures();
    [[nodiscard]] bool readMaterials();
    [[nodiscard]] bool readMesh(std::uint32_t shape);
    [[nodiscard]] bool readDefinition();
    void readFace(std::size_t shape, std::size_t face);
    // Checks what the reader found and what the geometry cannot use: malformed numbers, indices
    // past their lists and positions that are not finite. Journals the first fault found.
    [[nodiscard]] bool validate(const ObjReadResult& read);
    // Makes an asset of this import named after `name` (made unique), keyed by `keySource`.
    template <typename T>
    std::shared_ptr<T> makeAsset(AssetType kind, const std::string& name, const std::string& keySource);

    std::shared_ptr<FileConfigAsset> m_fileConfig;
    std::shared_ptr<SceneGraphAsset> m_sceneGraph;
    std::unique_ptr<ObjImportState> m_state;
};

} // namespace quorin::dawn
