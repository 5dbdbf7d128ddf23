#pragma once

// The component pools of the registry snapshot, in the order the chunk holds them. Pools carry
// no type tag: a pool is known by its place in this list alone, so the writer and the reader
// share this one list, and changing it changes the format.

#include "api/Transform.h"
#include "document/EntityEnums.h"
#include "document/Uri.h"
#include "document/components/Components.h"
#include "heliodon/SunPosition.h"
#include "io/Thumbnail.h"

#include <cstddef>

namespace quorin::dawn {

template <typename... Components> struct ComponentList {
    static constexpr std::size_t size = sizeof...(Components);
};

using SnapshotPools = ComponentList<
    Uri, ThumbnailImpl, TimedThumbnailImpl, NameComponent, DateTimeComponent, FocalComponent,
    RealisticMaterialComponent<Reference>, PbrMetallicMaterialComponent<Reference>,
    EmissiveMaterialComponent<Reference>, WaterMaterialComponent<Reference>,
    RealisticMaterialVisibilityComponent, PbrMetallicMaterialVisibilityComponent,
    EmissiveMaterialVisibilityComponent, WaterMaterialVisibilityComponent, ScriptComponent,
    TextureSettingsComponent, MaterialVisibilityComponent, MeshDataComponent, ObjectDefinitionDataComponent,
    LightInstanceDataComponent, LightDefinitionDataComponent, RelationshipComponent, LocationComponent,
    AtlasComponent, HdriComponent, LinkComponent<CameraComponent>, LinkComponent<VisibilityConfigComponent>,
    LinkComponent<EnvironmentComponent>, LinkComponent<ObjectDefinitionComponent>,
    LinkComponent<LightDefinitionComponent>, LinkComponent<BakingComponent>, Transform, TargetedTransform,
    HeliodonMode, SunPosition, Counter, AuxiliaryCamera, CameraDataComponent, OrthoCameraDataComponent,
    AuxiliaryDataComponent, QivonComponent, RaytracingComponent, VisibilityConfigDataComponent,
    BakingDataComponent, RenderDataComponent, AuxiliaryComponent, SceneGraphComponent, PrivateComponent,
    SystemComponent, LockStateComponent, PostProcessComponent, RenderComponent, InstanceComponent,
    AssetComponent, MaterialComponent, MeshComponent, CameraComponent, TextureComponent,
    GroupInstanceComponent, ObjectInstanceComponent, ObjectDefinitionComponent, ProjectSettingsComponent,
    GroundComponent, FreeCameraComponent, OrthoCameraComponent, EnvironmentComponent,
    LightDefinitionComponent, LightInstanceComponent, BakingComponent, VisibilityConfigComponent,
    ArchetypeComponent>;

static_assert(SnapshotPools::size == 71, "the snapshot holds 71 pools");

} // namespace quorin::dawn
