#pragma once

#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MaterialModelAsset.h"
#include "document/Uri.h"

#include <skp2sln/SKP2SLN.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {

class MaterialAsset;
class SceneGraphAsset;
class SkpAssetImporter;

// The program's receiver of one SketchUp conversion: it turns the converter's callbacks into the
// assets of its importer. The constructor makes the configuration asset (named after the model's
// file) and the scene graph (named after its stem); every node with geometry becomes a mesh, an
// object definition and a scene-graph node placed at the origin (the converter has baked every
// placement into the vertices); materials are made on first use and shared by name; the
// heliodon and the views go into the configuration. Inches become metres.
//
// Each drawable (a face or an image) is triangulated at its end into the node's section of its
// material; a drawable that cannot be triangulated is journalled (code 11) and dropped.
//
// It places at most `maxTriangles` triangles (besides the converter's own limits on placed nodes
// and drawables): past it the conversion stops, with the reason in stopReason().
class SKP2SLNNOX final : public skp2sln::SKP2SLN {
public:
    SKP2SLNNOX(SkpAssetImporter& importer, std::uint64_t maxTriangles);
    ~SKP2SLNNOX() override;

    // Why the conversion stopped early: a limit of the converter or of this receiver; empty
    // when it did not stop at one.
    [[nodiscard]] std::string stopReason() const;

protected:
    void beginNode(const std::string& name, const std::string& guid) override;
    void endNode(const std::string& name, const std::string& guid) override;
    void beginDrawable() override;
    void beginOuterLoop() override;
    void endLoop(bool inner) override;
    void endInnerLoop() override;
    void addVertex(const SUPoint3D& point) override;
    void addUV(const std::array<double, 2>& uv) override;
    void beginMaterial(const std::string& name) override;
    void setMaterialColor(const SUColor& color) override;
    void setMaterialOpacity(double opacity) override;
    void setMaterialTexture(const std::filesystem::path& file) override;
    // Journals the texture as left out (code 28), named by its file; the material keeps its
    // colour.
    void textureLeftOut(const std::filesystem::path& file, const std::string& reason) override;
    void endMaterial() override {}
    void endDrawable() override;
    void beginView(const std::string& name, ViewType type) override;
    void setCamera(const SUPoint3D& eye, const SUPoint3D& target, const SUVector3D& up) override;
    void setPerspectiveFrustumFOV(double fov) override;
    void setOrthographicFrustumHeight(double /*height*/) override {}
    void endView(const std::string& name, ViewType type) override;
    void beginHeliodon(const std::string& name) override;
    void setLocation(double latitude, double longitude, double northAngle) override;
    void setTime(std::int64_t time) override;
    void endHeliodon(const std::string& name) override;

private:
    struct MaterialEntry {
        Uri uri;
        std::shared_ptr<MaterialAsset> asset;
    };

    // An asset of the importer, named after `wanted` (made unique for its kind).
    template <typename T>
    std::shared_ptr<T> makeAsset(AssetType kind, const std::string& wanted, bool isPrivate);
    [[nodiscard]] glm::vec3 toMetres(const SUPoint3D& point) const;
    void clearSections();
    // The realistic model of the current material; null before any material.
    [[nodiscard]] RealisticMaterialAsset* currentRealistic() const;
    // The index of the node's section of the current material, made when missing.
    [[nodiscard]] std::size_t currentSection();

    SkpAssetImporter* m_importer;
    std::uint64_t m_maxTriangles;
    std::uint64_t m_triangles = 0;
    std::string m_stopReason;
    double m_unitScale = 0.0254;
    std::uint32_t m_loopState = 0;
    std::shared_ptr<FileConfigAsset> m_configuration;
    std::shared_ptr<SceneGraphAsset> m_sceneGraph;
    std::vector<glm::vec3> m_outerVertices;
    std::vector<glm::vec3> m_innerVertices;
    std::vector<std::vector<glm::vec3>> m_innerLoops;
    std::vector<glm::vec2> m_outerUvs;
    std::vector<glm::vec2> m_innerUvs;
    std::vector<std::vector<glm::vec2>> m_innerLoopUvs;
    std::map<std::string, MaterialEntry> m_materials;
    MaterialEntry m_currentMaterial;
    FileConfigAsset::HeliodonRecord m_heliodon;
    FileConfigAsset::ViewRecord m_view;
    std::vector<std::vector<glm::uvec3>> m_sectionTriangles;
    std::vector<std::vector<glm::vec3>> m_sectionPositions;
    std::vector<std::vector<glm::vec3>> m_sectionNormals;
    std::vector<std::vector<glm::vec2>> m_sectionUvs;
    std::vector<Uri> m_sectionMaterials;
};

} // namespace quorin::dawn
