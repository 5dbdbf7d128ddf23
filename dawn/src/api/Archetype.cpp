#include "api/Archetype.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

constexpr NamedValue<Type> kTypeNames[] = {
    {Type::Archetype, "Archetype"},
    {Type::Asset, "Asset"},
    {Type::ObjectDefinition, "ObjectDefinition"},
    {Type::Environment, "Environment"},
    {Type::LightDefinition, "LightDefinition"},
    {Type::Camera, "Camera"},
    {Type::Material, "Material"},
    {Type::Mesh, "Mesh"},
    {Type::Texture, "Texture"},
    {Type::Baking, "Baking"},
    {Type::Render, "Render"},
    {Type::Gizmo, "Gizmo"},
    {Type::HighlightGizmo, "HighlightGizmo"},
    {Type::SpotLightGizmo, "SpotLightGizmo"},
    {Type::SafeFrame, "SafeFrame"},
    {Type::BoundingBox, "BoundingBox"},
    {Type::CompassGizmo, "CompassGizmo"},
    {Type::CameraGizmo, "CameraGizmo"},
    {Type::CameraTargetGizmo, "CameraTargetGizmo"},
    {Type::TargetGizmo, "TargetGizmo"},
    {Type::GridGizmo, "GridGizmo"},
    {Type::OrthoCamera, "OrthoCamera"},
    {Type::SceneGraphItem, "SceneGraphItem"},
    {Type::Instance, "Instance"},
    {Type::ObjectInstance, "ObjectInstance"},
    {Type::GroupInstance, "GroupInstance"},
    {Type::LightInstance, "LightInstance"},
    {Type::ProjectSettings, "ProjectSettings"},
    {Type::VisibilityConfig, "VisibilityConfig"},
    {Type::Ground, "Ground"},
    {Type::FreeCamera, "FreeCamera"},
    {Type::Auxiliary, "Auxiliary"},
};

constexpr NameTable<Type> kTypeTable{kTypeNames, Type::None};

} // namespace

std::string Archetype::typeToString(Type type) {
    return kTypeTable.toString(type);
}

Archetype::Type Archetype::typeFromString(std::string_view name) {
    return kTypeTable.fromString(name);
}

} // namespace quorin::dawn
