/*
 * Translates four enums to and from their text names, and matches the document's entity kinds with
 * asset types. Each enum has a list of value and name rows wrapped in a NameTable, and its two
 * functions only forward to that table. The kind conversions instead search one shared list of
 * pairs, in either direction. All the lists are compile-time constants, so the functions share no
 * changing state and need no set-up call.
 */
#include "document/AssetEnums.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

constexpr NamedValue<AssetType> kAssetTypeNames[] = {
    {AssetType::ObjectDefinition, "ObjectDefinition"},
    {AssetType::LightDefinition, "LightDefinition"},
    {AssetType::Material, "Material"},
    {AssetType::Mesh, "Mesh"},
    {AssetType::Texture, "Texture"},
    {AssetType::FileConfig, "FileConfig"},
    {AssetType::SceneGraph, "SceneGraph"},
    {AssetType::RawData, "RawData"},
    {AssetType::Gizmo, "Gizmo"},
    {AssetType::HighlightGizmo, "HighlightGizmo"},
    {AssetType::SafeFrame, "SafeFrame"},
    {AssetType::BoundingBox, "BoundingBox"},
    {AssetType::SpotLightGizmo, "SpotLightGizmo"},
    {AssetType::CompassGizmo, "CompassGizmo"},
    {AssetType::CameraGizmo, "CameraGizmo"},
    {AssetType::CameraTargetGizmo, "CameraTargetGizmo"},
    {AssetType::TargetGizmo, "TargetGizmo"},
    {AssetType::GridGizmo, "GridGizmo"},
    {AssetType::File, "File"},
};
constexpr NameTable<AssetType> kAssetTypeTable{kAssetTypeNames, AssetType::None};

constexpr NamedValue<AssetState> kAssetStateNames[] = {
    {AssetState::None, "None"},
    {AssetState::Dirty, "Dirty"},
    {AssetState::Unfound, "Unfound"},
};
// None is an ordinary named state here; the value without a row is Unknown.
constexpr NameTable<AssetState> kAssetStateTable{kAssetStateNames, AssetState::Unknown};

// "Default" comes last so that RGB24 is written under its own name.
constexpr NamedValue<TextureFormat> kTextureFormatNames[] = {
    {TextureFormat::R8, "R8"},         {TextureFormat::RGB24, "RGB24"},   {TextureFormat::BGR24, "BGR24"},
    {TextureFormat::RGBA32, "RGBA32"}, {TextureFormat::ARGB32, "ARGB32"}, {TextureFormat::BGRA32, "BGRA32"},
    {TextureFormat::RGB24, "Default"},
};
constexpr NameTable<TextureFormat> kTextureFormatTable{kTextureFormatNames, TextureFormat::BGR24};

constexpr NamedValue<SubSectionType> kSubSectionTypeNames[] = {
    {SubSectionType::Mesh, "Mesh"},
    {SubSectionType::Line, "Line"},
};
constexpr NameTable<SubSectionType> kSubSectionTypeTable{kSubSectionTypeNames, SubSectionType::Unknown};

struct KindPair {
    Archetype::Type kind;
    AssetType asset;
};

// Only these five exist on both sides: a SceneGraph asset has no entity kind here, and a Camera
// entity no asset type. Each value stands once in its column, so a listed kind survives the way
// there and back.
constexpr KindPair kKindPairs[] = {
    {Archetype::Type::ObjectDefinition, AssetType::ObjectDefinition},
    {Archetype::Type::LightDefinition, AssetType::LightDefinition},
    {Archetype::Type::Material, AssetType::Material},
    {Archetype::Type::Mesh, AssetType::Mesh},
    {Archetype::Type::Texture, AssetType::Texture},
};

} // namespace

std::string assetTypeToString(AssetType type) {
    return kAssetTypeTable.toString(type);
}

AssetType assetTypeFromString(std::string_view name) {
    return kAssetTypeTable.fromString(name);
}

std::string assetStateToString(AssetState state) {
    return kAssetStateTable.toString(state);
}

AssetState assetStateFromString(std::string_view name) {
    return kAssetStateTable.fromString(name);
}

std::string textureFormatToString(TextureFormat format) {
    return kTextureFormatTable.toString(format);
}

// Two names lead to RGB24, so text does not always survive a round trip: "Default" is read as
// RGB24, which textureFormatToString writes as "RGB24".
TextureFormat textureFormatFromString(std::string_view name) {
    return kTextureFormatTable.fromString(name);
}

std::string subSectionTypeToString(SubSectionType type) {
    return kSubSectionTypeTable.toString(type);
}

SubSectionType subSectionTypeFromString(std::string_view name) {
    return kSubSectionTypeTable.fromString(name);
}

// Compares for equality, not by flags as the soft deletion does, so a combination of several kinds
// matches no row and gives None.
AssetType assetTypeOf(Archetype::Type kind) noexcept {
    for (const KindPair& pair : kKindPairs) {
        if (pair.kind == kind) {
            return pair.asset;
        }
    }
    return AssetType::None;
}

// The same search by the other column. FileConfig, for example, has no row and gives None, from
// which assetTypeOf cannot lead back to FileConfig.
Archetype::Type archetypeTypeOf(AssetType type) noexcept {
    for (const KindPair& pair : kKindPairs) {
        if (pair.asset == type) {
            return pair.kind;
        }
    }
    return Archetype::Type::None;
}

} // namespace quorin::dawn
