/*
 * Fills a registry with a fixed scene whose entities refer to one another: materials to a texture,
 * a definition to its mesh and materials, instances to definitions, a render to its camera,
 * environment and settings. The entities are first created in one pass, which fixes their
 * identifiers, then given their components, so a component can name an entity that is filled in
 * later. The archetype component goes on in a last pass, and the soft-deletion mark after that.
 * The order of these steps is part of the result, since identifiers and pool order depend on it.
 */
#include "storage/support/SnapshotScene.h"

#include "document/Uri.h"
#include "document/components/Components.h"
#include "heliodon/SunPosition.h"

#include <utility>
#include <vector>

namespace quorin::test {
namespace {

using namespace dawn;

using Visibility = MaterialVisibility;

// The matrix is computed last because it is derived from the three values set before it. A null
// argument is passed for each transform, also for the object instance that has the group as its
// parent.
Transform makeTransform(glm::vec3 position, glm::vec3 rotation, glm::vec3 scale) {
    Transform transform;
    transform.setPosition(position);
    transform.setRotation(rotation);
    transform.setScale(scale);
    transform.updateMatrix(nullptr);
    return transform;
}

// The fold adds the tags one by one, from left to right. An entity must not already own a tag
// given here, as emplace requires a component that is not there yet.
template <typename... Tags> void tag(Registry& registry, entt::entity entity) {
    (registry.emplace<Tags>(entity), ...);
}

} // namespace

SnapshotScene buildSnapshotScene(Registry& registry) {
    // Creating and destroying one entity leaves slot 0 free with its version raised from 0 to 1.
    // The next create takes that slot again, so the texture gets the recycled identifier and the
    // others get new slots.
    registry.destroy(registry.create());

    SnapshotScene scene{};
    // Pointers to the fields let one loop create the entities and another complete them. The
    // position in this array decides the entity's index, so inserting or moving an entry changes
    // the identifiers of those after it.
    entt::entity* const order[] = {
        &scene.texture,          &scene.realistic,     &scene.pbr,
        &scene.emissive,         &scene.water,         &scene.mesh,
        &scene.definition,       &scene.group,         &scene.objectInstance,
        &scene.lightDefinition,  &scene.lightInstance, &scene.ground,
        &scene.camera,           &scene.freeCamera,    &scene.orthoCamera,
        &scene.auxiliary,        &scene.environment,   &scene.projectSettings,
        &scene.visibilityConfig, &scene.baking,        &scene.render,
        &scene.skipped,          &scene.deleted,       &scene.loose,
    };
    for (entt::entity* entity : order) {
        *entity = registry.create();
    }

    const entt::entity t = scene.texture;
    // The parse result is dereferenced without a check, so the literal has to stay a URI that
    // parses. Its fragment makes the stored text longer than scheme and path alone.
    registry.emplace<Uri>(t, *Uri::parse("procedural://checker#tile"));
    // The smallest picture that still has content: one pixel by one, opaque red, with a time set
    // on it, so that both the pixels and the time have something to compare.
    TimedThumbnailImpl thumbnail(ThumbnailImpl(1, 1, {Rgba{255, 0, 0, 255}}));
    thumbnail.setTime(12.5);
    registry.emplace<TimedThumbnailImpl>(t, std::move(thumbnail));
    registry.emplace<TextureSettingsComponent>(
        t, TextureSettingsComponent{{0.5f, 0.25f}, {0.0f, 0.0f, 90.0f}, {2.0f, 4.0f}, {true, false}});
    registry.emplace<Counter>(t, Counter{1});
    tag<AssetComponent, TextureComponent>(registry, t);

    const entt::entity r = scene.realistic;
    registry.emplace<NameComponent>(r, NameComponent{"Brick"});
    registry.emplace<ThumbnailImpl>(r);
    RealisticMaterialComponent<Reference> realistic;
    // Diffuse and bump both point at the texture entity while the other channels hold an empty
    // reference, so set and unset references occur side by side in one component.
    realistic.diffuse = {{1.0f, 0.5f, 0.0f}, Reference{t}};
    realistic.transmission = {0.25, Reference{}};
    realistic.reflectance = {0.5, Reference{}};
    realistic.ior = {1.5, Reference{}};
    realistic.glossiness = {0.75, Reference{}};
    realistic.bump = Reference{t};
    registry.emplace<RealisticMaterialComponent<Reference>>(r, realistic);
    // The six channels take different values, one of them given by number instead of by name. Two
    // channels swapped on the way to or from the snapshot would therefore show in most places.
    registry.emplace<RealisticMaterialVisibilityComponent>(
        r, RealisticMaterialVisibilityComponent{Visibility::Public, Visibility::OnlyPresets,
                                                Visibility::HideTexture, Visibility::Private, Visibility{7},
                                                Visibility::Public});
    registry.emplace<MaterialVisibilityComponent>(
        r, MaterialVisibilityComponent{Visibility::Public, Visibility::HideTexture, Visibility::Private});
    registry.emplace<ScriptComponent>(r, ScriptComponent{"x = 1"});
    registry.emplace<Counter>(r, Counter{2});
    tag<AssetComponent, MaterialComponent, PrivateComponent>(registry, r);

    PbrMetallicMaterialComponent<Reference> pbr;
    pbr.albedo = {{1.0f, 1.0f, 1.0f}, Reference{}};
    pbr.roughness = {0.5, Reference{}};
    pbr.metalness = {1.0, Reference{}};
    pbr.ao = {0.25, Reference{}};
    registry.emplace<PbrMetallicMaterialComponent<Reference>>(scene.pbr, pbr);
    PbrMetallicMaterialVisibilityComponent pbrVisibility;
    pbrVisibility.albedo = Visibility::OnlyPresets;
    registry.emplace<PbrMetallicMaterialVisibilityComponent>(scene.pbr, pbrVisibility);
    tag<AssetComponent, MaterialComponent>(registry, scene.pbr);

    EmissiveMaterialComponent<Reference> emissive;
    emissive.color = {{0.5f, 0.5f, 0.5f}, Reference{}};
    emissive.intensity = 2.0;
    registry.emplace<EmissiveMaterialComponent<Reference>>(scene.emissive, emissive);
    registry.emplace<EmissiveMaterialVisibilityComponent>(
        scene.emissive, EmissiveMaterialVisibilityComponent{Visibility::Private, Visibility::Public});
    tag<AssetComponent, MaterialComponent>(registry, scene.emissive);

    WaterMaterialComponent<Reference> water;
    water.color = {0.0f, 0.5f, 1.0f};
    water.transmittance = 0.125;
    water.ior = 1.25;
    registry.emplace<WaterMaterialComponent<Reference>>(scene.water, water);
    WaterMaterialVisibilityComponent waterVisibility;
    waterVisibility.bump = Visibility::HideTexture;
    registry.emplace<WaterMaterialVisibilityComponent>(scene.water, waterVisibility);
    tag<AssetComponent, MaterialComponent>(registry, scene.water);

    MeshDataComponent mesh;
    // Filling the set at index 3 alone means that the position of a set has to survive as well as
    // its coordinates.
    mesh.uvSets[3] = {{0.0f, 0.0f}, {1.0f, 0.5f}};
    mesh.boundingBox = {{-1.0f, -1.0f, -1.0f}, {1.0f, 2.0f, 3.0f}};
    registry.emplace<MeshDataComponent>(scene.mesh, std::move(mesh));
    tag<AssetComponent, MeshComponent>(registry, scene.mesh);

    // The definition refers to the mesh and to two materials, with two names beside them. The
    // order in both lists is part of the data.
    registry.emplace<ObjectDefinitionDataComponent>(
        scene.definition, ObjectDefinitionDataComponent{scene.mesh, {r, scene.pbr}, {"wall", "roof"}});
    tag<AssetComponent, ObjectDefinitionComponent>(registry, scene.definition);

    // The group names the instance as its child here, and the instance names the group as its
    // parent below. Both halves are written by hand and have to agree.
    registry.emplace<RelationshipComponent>(scene.group,
                                            RelationshipComponent{entt::null, {scene.objectInstance}});
    registry.emplace<Transform>(scene.group,
                                makeTransform({1.0f, 2.0f, 3.0f}, {0.0f, 90.0f, 0.0f}, glm::vec3{1.0f}));
    tag<SceneGraphComponent, GroupInstanceComponent>(registry, scene.group);

    const entt::entity o = scene.objectInstance;
    registry.emplace<RelationshipComponent>(o, RelationshipComponent{scene.group, {}});
    registry.emplace<Transform>(o, makeTransform({0.0f, 0.0f, 5.0f}, glm::vec3{0.0f}, glm::vec3{2.0f}));
    registry.emplace<LinkComponent<ObjectDefinitionComponent>>(
        o, LinkComponent<ObjectDefinitionComponent>{scene.definition});
    tag<SceneGraphComponent, InstanceComponent, ObjectInstanceComponent, LockStateComponent>(registry, o);

    registry.emplace<LightDefinitionDataComponent>(
        scene.lightDefinition, LightDefinitionDataComponent{false, {1.0f, 0.5f, 0.25f}, 10.0f, 360.0f, 0.5f});
    tag<AssetComponent, LightDefinitionComponent>(registry, scene.lightDefinition);

    const entt::entity l = scene.lightInstance;
    registry.emplace<LightInstanceDataComponent>(l, LightInstanceDataComponent{3.0f});
    registry.emplace<LinkComponent<LightDefinitionComponent>>(
        l, LinkComponent<LightDefinitionComponent>{scene.lightDefinition});
    registry.emplace<RelationshipComponent>(l);
    registry.emplace<Transform>(l);
    tag<SceneGraphComponent, InstanceComponent, LightInstanceComponent>(registry, l);

    tag<InstanceComponent, GroundComponent, SystemComponent>(registry, scene.ground);

    TargetedTransform placement;
    placement.setPosition({0.0f, 1.0f, 5.0f});
    placement.setTargetDistance(5.0f);
    placement.updateMatrix();
    registry.emplace<TargetedTransform>(scene.camera, placement);
    registry.emplace<FocalComponent>(scene.camera, FocalComponent{60.0});
    registry.emplace<CameraDataComponent>(scene.camera, CameraDataComponent{true, 1.5});
    registry.emplace<PostProcessComponent>(scene.camera, PostProcessComponent{1.25});
    tag<AssetComponent, CameraComponent>(registry, scene.camera);

    tag<FreeCameraComponent>(registry, scene.freeCamera);

    registry.emplace<OrthoCameraDataComponent>(scene.orthoCamera,
                                               OrthoCameraDataComponent{{20.0f, 10.0f}, {1.0f, 100.0f}});
    tag<OrthoCameraComponent>(registry, scene.orthoCamera);

    AuxiliaryDataComponent auxiliary;
    // One camera slot is set, with the entity of the orthographic camera; the remaining slots keep
    // their initial value.
    auxiliary.cameras[0] = scene.orthoCamera;
    registry.emplace<AuxiliaryDataComponent>(scene.auxiliary, auxiliary);
    registry.emplace<AuxiliaryCamera>(scene.auxiliary, AuxiliaryCamera::Top);
    tag<AuxiliaryComponent>(registry, scene.auxiliary);

    registry.emplace<DateTimeComponent>(scene.environment);
    registry.emplace<HeliodonMode>(scene.environment, HeliodonMode::Manual);
    registry.emplace<SunPosition>(scene.environment, SunPosition{30.0, 100.0});
    tag<AssetComponent, EnvironmentComponent>(registry, scene.environment);

    registry.emplace<LocationComponent>(scene.projectSettings, LocationComponent{{48.0, 2.5}, 2.0, 10.0});
    registry.emplace<AtlasComponent>(scene.projectSettings, AtlasComponent{"atlas.bin"});
    registry.emplace<HdriComponent>(scene.projectSettings, HdriComponent{"sky.hdr"});
    tag<ProjectSettingsComponent>(registry, scene.projectSettings);

    registry.emplace<VisibilityConfigDataComponent>(scene.visibilityConfig,
                                                    VisibilityConfigDataComponent{{o, l}});
    // The visibility configuration lists the object instance and the light instance, in that
    // order.
    tag<AssetComponent, VisibilityConfigComponent>(registry, scene.visibilityConfig);

    BakingDataComponent baking;
    baking.filteringPositionsSpacing = 0.25;
    baking.cacheSamplesCount = 1000;
    registry.emplace<BakingDataComponent>(scene.baking, baking);
    tag<AssetComponent, BakingComponent>(registry, scene.baking);

    const entt::entity v = scene.render;
    registry.emplace<NameComponent>(v, NameComponent{"Render-1"});
    registry.emplace<RenderDataComponent>(
        v, RenderDataComponent{3, RenderType::Panorama, 720, "out/render.png", 1280});
    // The four links point at entities created before any component was added, so their
    // identifiers are already final.
    registry.emplace<LinkComponent<CameraComponent>>(v, LinkComponent<CameraComponent>{scene.camera});
    registry.emplace<LinkComponent<VisibilityConfigComponent>>(
        v, LinkComponent<VisibilityConfigComponent>{scene.visibilityConfig});
    registry.emplace<LinkComponent<EnvironmentComponent>>(
        v, LinkComponent<EnvironmentComponent>{scene.environment});
    registry.emplace<LinkComponent<BakingComponent>>(v, LinkComponent<BakingComponent>{scene.baking});
    tag<QivonComponent, RaytracingComponent, AssetComponent, RenderComponent>(registry, v);

    // These three get a name and the material tag like a real material would. What sets them apart
    // is the skip tag here, the mark added at the end, and the archetype component that the loop
    // below withholds from the last one.
    registry.emplace<NameComponent>(scene.skipped, NameComponent{"Skipped"});
    tag<MaterialComponent, SkipSaveComponent>(registry, scene.skipped);
    registry.emplace<NameComponent>(scene.deleted, NameComponent{"Deleted"});
    tag<MaterialComponent>(registry, scene.deleted);
    registry.emplace<NameComponent>(scene.loose, NameComponent{"Loose"});
    tag<MaterialComponent>(registry, scene.loose);

    // The archetype component is added after the others, entity by entity in array order, which
    // fixes the order of its pool. The loose entity is passed over and so remains without it.
    for (entt::entity* entity : order) {
        if (*entity != scene.loose) {
            registry.emplace<ArchetypeComponent>(*entity);
        }
    }
    // Completion takes a soft-deletion mark away, so the mark comes after it.
    registry.emplace<UndeadComponent>(scene.deleted);
    return scene;
}

} // namespace quorin::test
