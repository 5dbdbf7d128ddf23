/*
 * Turns asset descriptors into asset objects, choosing the class by the descriptor's kind. Two
 * functions build descriptors, one with placeholder fields and one that adds a kind and an address
 * to them; createAsset makes an empty asset from a descriptor, and createAssetOfKind copies an
 * existing one. Nothing here keeps state, and a null result is how a kind that isn't handled is
 * reported. A new kind needs a case in createAsset, and one in createAssetOfKind too if its assets
 * are to be copied.
 */
#include "asset/AssetFactory.h"

#include "asset/asset/FileAsset.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"
#include "asset/asset/RawDataAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"

namespace quorin::dawn {
namespace {

// The cast checks that the object really is a T before T's copy constructor runs, so a descriptor
// whose kind disagrees with the object's class gives null instead of a wrong copy.
template <typename T> std::shared_ptr<BaseAsset> copyOf(const BaseAsset& asset) {
    const auto* typed = dynamic_cast<const T*>(&asset);
    return typed == nullptr ? nullptr : std::make_shared<T>(*typed);
}

} // namespace

AssetDescriptor defaultAssetDescriptor() {
    AssetDescriptor descriptor;
    descriptor.name = "n/a";
    descriptor.ref = "n/a";
    return descriptor;
}

AssetDescriptor generatedAssetDescriptor(AssetType type, const Uri& uri) {
    AssetDescriptor descriptor = defaultAssetDescriptor();
    descriptor.type = type;
    descriptor.uri = uri;
    return descriptor;
}

std::shared_ptr<BaseAsset> createAsset(const AssetDescriptor& descriptor) {
    switch (descriptor.type) {
    case AssetType::ObjectDefinition:
        return std::make_shared<ObjectDefinitionAsset>(descriptor);
    case AssetType::LightDefinition:
        return std::make_shared<LightDefinitionAsset>(descriptor);
    case AssetType::Material:
        return std::make_shared<MaterialAsset>(descriptor);
    case AssetType::Mesh:
        return std::make_shared<MeshAsset>(descriptor);
    case AssetType::Texture:
        return std::make_shared<TextureAsset>(descriptor);
    case AssetType::FileConfig:
        return std::make_shared<FileConfigAsset>(descriptor);
    case AssetType::SceneGraph:
        return std::make_shared<SceneGraphAsset>(descriptor);
    case AssetType::RawData:
        return std::make_shared<RawDataAsset>(descriptor);
    case AssetType::Gizmo:
        return std::make_shared<GizmoOverlayAsset>(descriptor);
    case AssetType::HighlightGizmo:
        return std::make_shared<HighlightGizmoOverlayAsset>(descriptor);
    case AssetType::SafeFrame:
        return std::make_shared<SafeFrameOverlayAsset>(descriptor);
    case AssetType::BoundingBox:
        return std::make_shared<BoundingBoxOverlayAsset>(descriptor);
    case AssetType::SpotLightGizmo:
        return std::make_shared<SpotLightGizmoOverlayAsset>(descriptor);
    case AssetType::CompassGizmo:
        return std::make_shared<CompassGizmoOverlayAsset>(descriptor);
    case AssetType::CameraGizmo:
        return std::make_shared<CameraGizmoOverlayAsset>(descriptor);
    case AssetType::CameraTargetGizmo:
        return std::make_shared<CameraTargetGizmoOverlayAsset>(descriptor);
    case AssetType::TargetGizmo:
        return std::make_shared<TargetGizmoOverlayAsset>(descriptor);
    case AssetType::GridGizmo:
        return std::make_shared<GridGizmoOverlayAsset>(descriptor);
    case AssetType::File:
        return std::make_shared<FileAsset>(descriptor);
    // None leaves the switch and meets the return below, as does a value that matches no case,
    // such as several kinds combined. With no default label, a compiler can warn when an
    // enumerator is added without a case.
    case AssetType::None:
        break;
    }
    return nullptr;
}

std::shared_ptr<BaseAsset> createAssetOfKind(const BaseAsset& asset) {
    switch (asset.descriptor().type) {
    case AssetType::ObjectDefinition:
        return copyOf<ObjectDefinitionAsset>(asset);
    case AssetType::LightDefinition:
        return copyOf<LightDefinitionAsset>(asset);
    case AssetType::Material:
        return copyOf<MaterialAsset>(asset);
    case AssetType::Mesh:
        return copyOf<MeshAsset>(asset);
    case AssetType::Texture:
        return copyOf<TextureAsset>(asset);
    case AssetType::FileConfig:
        return copyOf<FileConfigAsset>(asset);
    case AssetType::SceneGraph:
        return copyOf<SceneGraphAsset>(asset);
    case AssetType::RawData:
        return copyOf<RawDataAsset>(asset);
    case AssetType::File:
        return copyOf<FileAsset>(asset);
    // The overlay kinds end up here: a GridGizmo asset can be built by createAsset but not copied.
    // Callers must check for null, as AssetImporter::adopt does.
    default:
        return nullptr;
    }
}

} // namespace quorin::dawn
