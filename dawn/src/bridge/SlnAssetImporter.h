#pragma once

#include "asset/AssetImporter.h"
#include "asset/ImportCodes.h"
#include "asset/asset/FileConfigAsset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class XIMediasMgr;
class XIAnimationMgr;
class ISlnMaterial;
class ISlnTCENode;
class ISlnStandardMaterialView;
class ISlnImageView;
class ISlnHeliodon;
class ISlnViewSettings;
class ISlnMgr;

namespace Qrv {
class Mesh;
}

namespace QrSln {
class CSlnLoader;
class ISlnLoaderScene;
class ISlnLoaderDefinition;
} // namespace QrSln

namespace quorin::dawn {

class MaterialAsset;
class SceneGraphAsset;
class TextureAsset;
class SubMesh;

// Imports one scene file of the product's older generation (".sln" scene, ".slna" archive,
// ".slno" object, ".slns" shader) through the legacy scene-file library. The first step opens
// the file and queues the steps of its kind: a scene or archive gives its layers and light groups
// (groups of the scene graph), its used definitions (meshes, materials, textures and object
// definitions, with one node per placed instance), its lights, its heliodons, its perspective
// views and its panoramas; an object file its definitions and lights; a shader file one
// material. Positions are taken in the file's own units and axes.
//
// Files are untrusted: lists are asked for their count before an entry is read, entries that are
// not there are passed over, and a mesh that cannot be fully triangulated keeps what was built.
class SlnAssetImporter final : public AssetImporter {
public:
    SlnAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor);
    // Releases the scene and the loader, then deletes the two managers.
    ~SlnAssetImporter() override;

protected:
    [[nodiscard]] bool import() override;

private:
    // The triangle sections of one mesh by legacy material id, while its definition converts.
    using Sections = std::map<std::uint32_t, std::shared_ptr<SubMesh>>;

    // The loader's callbacks.
    std::string onRelocateFile(const std::string& url);
    // Keeps the warning in the journal; a referenced file that did not load is left out with an
    // entry that names it.
    void onLoaderWarning(const std::string& text);
    // Records a referenced file that stays missing as a file asset, once per path, and leaves it
    // out with an entry that names it.
    std::optional<Uri> registerMissingFile(const std::string& path);
    // The entry that says the import goes on without the file at `path`, once per file.
    void leaveOut(LeftOutCode code, const std::string& path);

    // Steps; each gets its repetition index.
    bool importScene(std::uint32_t index);
    bool importObject(std::uint32_t index);
    bool importShader(std::uint32_t index);
    bool importLayer(std::uint32_t index);
    bool importLightGroup(std::uint32_t index);
    bool importDefinition(std::uint32_t index);
    bool importLight(std::uint32_t index);
    bool importHeliodon(std::uint32_t index);
    bool importPerspectiveViews(std::uint32_t index);
    bool importCamera(std::uint32_t index);
    bool importPanoramaViews(std::uint32_t index);
    bool importPanorama(std::uint32_t index);

    bool openScene(bool wholeScene);
    void queue(std::int32_t id, bool (SlnAssetImporter::*step)(std::uint32_t), int count);
    template <typename List>
    void importGroup(List* list, std::uint32_t index, const char* progress, const char* unnamed);

    void convertDefinition(QrSln::ISlnLoaderDefinition& definition);
    Uri createMeshAsset(const Qrv::Mesh& mesh, const std::string& name, Sections& sections);
    Uri createDefinitionAsset(const Uri& mesh, Sections& sections, const std::vector<ISlnMaterial*>& materials,
                              const std::string& name, bool projections);
    void applyProjections(Sections& sections, const std::vector<ISlnMaterial*>& materials);
    Uri convertMaterial(ISlnMaterial& material);
    std::shared_ptr<MaterialAsset> findOrCreateMaterial(const std::string& key);
    void convertShaderNode(const ISlnTCENode* node, MaterialAsset& material, int depth);
    void convertStandardMaterial(const ISlnStandardMaterialView& view, MaterialAsset& material, int depth);
    void convertImageMaterial(const ISlnImageView& view, MaterialAsset& material);
    Uri textureUri(const char* url);
    // A private texture for a material's transparency: a copy of the transparency map's texture,
    // or an empty one named after the diffuse map's texture when there is no map.
    std::shared_ptr<TextureAsset> transparencyCopy(const std::shared_ptr<TextureAsset>& map,
                                                   const std::shared_ptr<TextureAsset>& diffuse);
    // Writes a value of a material's channel when it is a number; else journals it and keeps
    // what the channel has.
    void setFinite(double& channel, double value, const MaterialAsset& material);
    // The file path of a referenced media URL, through the loader's real URL; none for a URL
    // that names no file.
    std::optional<std::string> mediaPath(const char* url);

    FileConfigAsset::HeliodonRecord makeHeliodonRecord(ISlnHeliodon& heliodon, const std::string& name);
    std::int32_t heliodonIndex(ISlnViewSettings* settings) const;
    std::vector<foundation::Uid> excludedGroups(ISlnViewSettings* settings) const;
    [[nodiscard]] ISlnMgr* manager() const;

    template <typename T>
    std::shared_ptr<T> makeAsset(AssetType kind, const std::string& wanted, bool isPrivate);
    void release();

    XIMediasMgr* m_medias = nullptr;
    XIAnimationMgr* m_animations = nullptr;
    std::shared_ptr<QrSln::CSlnLoader> m_loader;
    std::shared_ptr<FileConfigAsset> m_configuration;
    std::shared_ptr<SceneGraphAsset> m_sceneGraph;
    // Made by the loader for this importer, which deletes it before the loader.
    std::unique_ptr<QrSln::ISlnLoaderScene> m_scene;
    std::map<std::string, foundation::Uid> m_groups;
    std::map<std::string, foundation::Uid> m_nodes;
    int m_fileType = 4;
    // The referenced files left out so far, by path.
    std::set<std::string> m_leftOut;
};

} // namespace quorin::dawn
