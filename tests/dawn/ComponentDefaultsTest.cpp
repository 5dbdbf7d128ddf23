/*
 * Pins down the document's component types: which carry data, that each has a storage of its own,
 * what values they start with and how they compare. Tuples of types act as the catalogue, and
 * small templates unpack them to run one check over a whole list. Default values are read from
 * components emplaced in a registry without arguments, because that path, rather than a plain
 * declaration, decides what a new entity holds. Tables then compare those values with the expected
 * ones and name the field on failure. The equality tests separate the types that allow a tolerance
 * from those that compare exactly.
 */
#include "document/components/Components.h"
#include "heliodon/DateTime.h"

#include "entt/entt.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quorin::dawn {
namespace {

// Every component type of the document's registry but the render engine's own.
using StateAndFamilyMarkers =
    std::tuple<ArchetypeComponent, UndeadComponent, AwakeComponent, SkipSaveComponent, LockStateComponent,
               PrivateComponent, SystemComponent, AssetComponent, SceneGraphComponent, InstanceComponent,
               RaytracingComponent, QivonComponent>;

using KindMarkers =
    std::tuple<ObjectDefinitionComponent, EnvironmentComponent, LightDefinitionComponent, CameraComponent,
               MaterialComponent, MeshComponent, TextureComponent, BakingComponent, RenderComponent,
               GizmoComponent, HighlightGizmoComponent, SpotLightGizmoComponent, SafeFrameComponent,
               BoundingBoxComponent, CompassGizmoComponent, CameraGizmoComponent, CameraTargetGizmoComponent,
               TargetGizmoComponent, GridGizmoComponent, OrthoCameraComponent, ObjectInstanceComponent,
               GroupInstanceComponent, LightInstanceComponent, ProjectSettingsComponent,
               VisibilityConfigComponent, GroundComponent, FreeCameraComponent, AuxiliaryComponent>;

using ChangeMarkers = std::tuple<
    Changed<Transform>, Changed<RelationshipComponent>, Changed<TargetedTransform>,
    Changed<LinkComponent<ObjectDefinitionComponent>>, Changed<LinkComponent<LightDefinitionComponent>>,
    Changed<LightDefinitionDataComponent>, Changed<VisibilityConfigDataComponent>,
    Changed<PostProcessComponent>, Changed<DateTimeComponent>, Changed<SunPosition>, Changed<HeliodonMode>,
    Changed<ScriptComponent>, Changed<MeshComponent>, Changed<TimedThumbnailImpl>, Changed<HdriComponent>,
    Changed<AtlasComponent>, Changed<TextureSettingsComponent>,
    Changed<RealisticMaterialComponent<Reference>>, Changed<PbrMetallicMaterialComponent<Reference>>,
    Changed<EmissiveMaterialComponent<Reference>>, Changed<WaterMaterialComponent<Reference>>,
    Changed<OverlayMaterialComponent>>;

using DataComponents =
    std::tuple<NameComponent, Uri, TimedThumbnailImpl, ThumbnailImpl, Counter, RelationshipComponent,
               Transform, TargetedTransform, ScriptComponent, LinkComponent<ObjectDefinitionComponent>,
               LinkComponent<LightDefinitionComponent>, LinkComponent<CameraComponent>,
               LinkComponent<EnvironmentComponent>, LinkComponent<VisibilityConfigComponent>,
               LinkComponent<BakingComponent>, ObjectDefinitionDataComponent, MeshDataComponent,
               LightDefinitionDataComponent, LightInstanceDataComponent, CameraDataComponent, FocalComponent,
               PostProcessComponent, OrthoCameraDataComponent, AuxiliaryDataComponent, AuxiliaryCamera,
               DateTimeComponent, SunPosition, HeliodonMode, LocationComponent, HdriComponent, AtlasComponent,
               RenderDataComponent, BakingDataComponent, VisibilityConfigDataComponent,
               RealisticMaterialComponent<Reference>, PbrMetallicMaterialComponent<Reference>,
               EmissiveMaterialComponent<Reference>, WaterMaterialComponent<Reference>,
               OverlayMaterialComponent, RealisticMaterialVisibilityComponent,
               PbrMetallicMaterialVisibilityComponent, EmissiveMaterialVisibilityComponent,
               WaterMaterialVisibilityComponent, OverlayMaterialVisibilityComponent,
               MaterialVisibilityComponent, TextureSettingsComponent, Changed<ObjectDefinitionDataComponent>>;

// A component added to a fresh entity without a value, the way creation code adds it.
template <typename T> T addedWithoutValue() {
    // The registry is local to the call, so each call gives an independent component that no
    // earlier check can have altered.
    entt::registry registry;
    const entt::entity entity = registry.create();
    // Returned by value, so the component is copied out before the registry and its storage are
    // destroyed. T must hold data: for an empty type EnTT's emplace returns nothing to copy.
    return registry.emplace<T>(entity);
}

constexpr std::uint32_t kNullBits = 0xFFFFFFFFu;

// Compares all 32 bits, version included, so a handle that matches the null value in its index
// part alone doesn't pass.
bool isNullEntity(entt::entity entity) {
    return entt::to_integral(entity) == kNullBits;
}

// The tuple pointer serves only to deduce the pack T and is never read, so a null pointer will do.
// The fold is true when no type in the list has a data member.
template <typename... T> bool allEmpty(std::tuple<T...>*) {
    return (std::is_empty_v<T> && ...);
}

// The comma fold adds the types from left to right to one entity, so a type that occurs twice
// meets its own earlier component.
template <typename... T> void emplaceEach(entt::registry& registry, entt::entity entity, std::tuple<T...>*) {
    (registry.emplace<T>(entity), ...);
}

template <typename... T>
bool carriesEach(const entt::registry& registry, entt::entity entity, std::tuple<T...>*) {
    // Holds only if the entity has every type of the list, so a single missing component makes it
    // false.
    return registry.all_of<T...>(entity);
}

// Gives a typed null pointer, which passes a list of types to the helpers above without
// constructing the components in the tuple.
template <typename List> List* listOf() {
    return nullptr;
}

// EnTT stores no instance for an empty type, so a marker costs just its entry in the entity set.
// Giving one of these types a field would change that, as well as what emplace returns.
TEST(ComponentCatalogue, MarkersCarryNoData) {
    EXPECT_TRUE(allEmpty(listOf<StateAndFamilyMarkers>()));
    EXPECT_TRUE(allEmpty(listOf<KindMarkers>()));
    // Changed<ObjectDefinitionDataComponent> is kept among the data components instead, because it
    // has an optional slot and would fail this check.
    EXPECT_TRUE(allEmpty(listOf<ChangeMarkers>()));
}

// Two names for one type would share one storage: adding the second to the same entity would
// throw and a marker of one kind would read as the other.
TEST(ComponentCatalogue, EveryComponentIsAStorageOfItsOwn) {
    // The lists hold 12, 28, 22 and 47 types, which add up to 109. A new component must be entered
    // in one of them and the expected number raised, or it goes untested here.
    constexpr std::size_t kCatalogued = std::tuple_size_v<StateAndFamilyMarkers> +
                                        std::tuple_size_v<KindMarkers> + std::tuple_size_v<ChangeMarkers> +
                                        std::tuple_size_v<DataComponents>;
    // The render engine's seven components make up the rest of the 116.
    EXPECT_EQ(kCatalogued, 109u);

    entt::registry registry;
    // This entity receives the whole catalogue at once, while the other one gets single
    // components, to show that related types stay absent.
    const entt::entity everything = registry.create();
    const entt::entity other = registry.create();
    ASSERT_NO_THROW(emplaceEach(registry, everything, listOf<StateAndFamilyMarkers>()));
    ASSERT_NO_THROW(emplaceEach(registry, everything, listOf<KindMarkers>()));
    ASSERT_NO_THROW(emplaceEach(registry, everything, listOf<ChangeMarkers>()));
    ASSERT_NO_THROW(emplaceEach(registry, everything, listOf<DataComponents>()));
    EXPECT_TRUE(carriesEach(registry, everything, listOf<DataComponents>()));

    // Atlas and HDRI components both have a path, which makes them easy to merge by mistake. Were
    // their change markers one type, the marker added here would also be found under the other
    // name.
    registry.emplace<Changed<AtlasComponent>>(other);
    EXPECT_FALSE(registry.all_of<Changed<HdriComponent>>(other));
    EXPECT_FALSE(registry.all_of<AtlasComponent>(other));
    registry.emplace<LinkComponent<CameraComponent>>(other);
    // The extra parentheses keep the preprocessor from reading the comma between the template
    // arguments as a separator of macro arguments.
    EXPECT_FALSE(
        (registry.any_of<LinkComponent<EnvironmentComponent>, LinkComponent<BakingComponent>>(other)));
}

// One row of the number table. Values of different types are widened to double so that they fit a
// single array, and the field name identifies the row when it fails.
struct NumberDefault {
    std::string field;
    double actual;
    double expected;
};

// Numbers are compared exactly: a float default must be the float literal and a double default
// the double literal.
TEST(ComponentDefaults, NumbersAreThoseOfTheCatalogue) {
    // Components with several fields to check are fetched once here; those with a single number
    // are fetched inside the table.
    const auto light = addedWithoutValue<LightDefinitionDataComponent>();
    const auto camera = addedWithoutValue<CameraDataComponent>();
    const auto render = addedWithoutValue<RenderDataComponent>();
    const auto baking = addedWithoutValue<BakingDataComponent>();
    const auto location = addedWithoutValue<LocationComponent>();
    const auto dateTime = addedWithoutValue<DateTimeComponent>();
    const auto sun = addedWithoutValue<SunPosition>();
    const auto realistic = addedWithoutValue<RealisticMaterialComponent<Reference>>();
    const auto pbr = addedWithoutValue<PbrMetallicMaterialComponent<Reference>>();
    const auto emissive = addedWithoutValue<EmissiveMaterialComponent<Reference>>();
    const auto water = addedWithoutValue<WaterMaterialComponent<Reference>>();

    // Widening a float or a 32-bit integer to double is exact, so the table also guards the type
    // of a field. A ratio kept as a float, for example, would not equal the double 1.77778.
    const NumberDefault cases[] = {
        {"Counter.count", double(addedWithoutValue<Counter>().count), 0.0},
        {"LightDefinitionDataComponent.intensity", light.intensity, 5.0},
        {"LightDefinitionDataComponent.angle", light.angle, 50.0},
        {"LightDefinitionDataComponent.falloff", light.falloff, 0.0},
        {"LightInstanceDataComponent.targetDistance",
         addedWithoutValue<LightInstanceDataComponent>().targetDistance, 1.0},
        {"CameraDataComponent.ratio", camera.ratio, 1.77778},
        {"FocalComponent.fov", addedWithoutValue<FocalComponent>().fov, 45.0},
        {"PostProcessComponent.exposureCorrection",
         addedWithoutValue<PostProcessComponent>().exposureCorrection, 1.0},
        {"DateTimeComponent.day", double(dateTime.date.day), 6.0},
        {"DateTimeComponent.month", double(dateTime.date.month), 5.0},
        {"DateTimeComponent.year", double(dateTime.date.year), 1987.0},
        {"DateTimeComponent.hour", double(dateTime.time.hour), 11.0},
        {"DateTimeComponent.minute", double(dateTime.time.minute), 30.0},
        {"DateTimeComponent.second", double(dateTime.time.second), 0.0},
        {"SunPosition.elevation", sun.elevation, 45.0},
        {"SunPosition.azimuth", sun.azimuth, 45.0},
        {"LocationComponent.latitude", location.coords.latitude, 48.85837},
        {"LocationComponent.longitude", location.coords.longitude, 2.294481},
        {"LocationComponent.timezone", location.timezone, 1.0},
        {"LocationComponent.northAngle", location.northAngle, 0.0},
        {"RenderDataComponent.quality", double(render.quality), 2.0},
        {"RenderDataComponent.type", double(foundation::toUnderlying(render.type)), 1.0},
        {"RenderDataComponent.height", double(render.height), 1080.0},
        {"RenderDataComponent.width", double(render.width), 0.0},
        {"BakingDataComponent.filteringPositionsSpacing", baking.filteringPositionsSpacing, 0.5},
        {"BakingDataComponent.cacheSamplesCount", double(baking.cacheSamplesCount), 100000.0},
        {"BakingDataComponent.cacheLightsSamplingRate", double(baking.cacheLightsSamplingRate), 8.0},
        {"BakingDataComponent.cacheHemiSamplingRate", double(baking.cacheHemiSamplingRate), 22.0},
        {"BakingDataComponent.cacheInterpolationSamplesCount", double(baking.cacheInterpolationSamplesCount),
         20.0},
        {"BakingDataComponent.estimatorSamplingRate", double(baking.estimatorSamplingRate), 1000.0},
        {"BakingDataComponent.estimatorInterpolationSamplesCount",
         double(baking.estimatorInterpolationSamplesCount), 10.0},
        {"BakingDataComponent.cacheMergeBorderShrink", baking.cacheMergeBorderShrink, 0.4000000059604645},
        {"RealisticMaterialComponent.glossiness", realistic.glossiness.value, 0.0},
        {"RealisticMaterialComponent.ior", realistic.ior.value, 1.0},
        {"RealisticMaterialComponent.reflectance", realistic.reflectance.value, 0.0},
        {"RealisticMaterialComponent.transmission", realistic.transmission.value, 0.0},
        {"PbrMetallicMaterialComponent.ao", pbr.ao.value, 0.0},
        {"PbrMetallicMaterialComponent.metalness", pbr.metalness.value, 0.45},
        {"PbrMetallicMaterialComponent.roughness", pbr.roughness.value, 0.6},
        {"EmissiveMaterialComponent.intensity", emissive.intensity, 1.0},
        {"WaterMaterialComponent.ior", water.ior, 1.0},
        {"WaterMaterialComponent.transmittance", water.transmittance, 0.06},
    };
    // The loop uses expectations rather than assertions, so one wrong default doesn't hide the
    // rows after it.
    for (const NumberDefault& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.field;
    }
    // The nearest float to 0.4 is about 0.400000006, which is the value the table expects. This
    // line rules out the double 0.4, so the field can't be turned into a double unnoticed.
    EXPECT_NE(baking.cacheMergeBorderShrink, 0.4);
}

// The same kind of row for vectors. Two-component fields are padded with a zero z on both sides,
// so they can share the table with colours.
struct VectorDefault {
    std::string field;
    glm::vec3 actual;
    glm::vec3 expected;
};

// Covers fields whose components could be swapped or set singly, so each axis is compared on its
// own.
TEST(ComponentDefaults, ColoursAndVectorsAreThoseOfTheCatalogue) {
    const auto ortho = addedWithoutValue<OrthoCameraDataComponent>();
    const auto settings = addedWithoutValue<TextureSettingsComponent>();
    const auto overlay = addedWithoutValue<OverlayMaterialComponent>();
    const VectorDefault cases[] = {
        {"LightDefinitionDataComponent.color",
         addedWithoutValue<LightDefinitionDataComponent>().color,
         {1.0f, 1.0f, 1.0f}},
        {"OrthoCameraDataComponent.size", {ortho.size, 0.0f}, {10.0f, 10.0f, 0.0f}},
        {"OrthoCameraDataComponent.clipRange", {ortho.clipRange, 0.0f}, {0.0f, 20.0f, 0.0f}},
        {"RealisticMaterialComponent.diffuse",
         addedWithoutValue<RealisticMaterialComponent<Reference>>().diffuse.color,
         {0.8f, 0.6f, 0.45f}},
        {"PbrMetallicMaterialComponent.albedo",
         addedWithoutValue<PbrMetallicMaterialComponent<Reference>>().albedo.color,
         {0.4f, 0.13f, 0.0f}},
        {"EmissiveMaterialComponent.color",
         addedWithoutValue<EmissiveMaterialComponent<Reference>>().color.color,
         {0.7f, 0.7f, 0.7f}},
        {"WaterMaterialComponent.color",
         addedWithoutValue<WaterMaterialComponent<Reference>>().color,
         {0.0f, 0.85f, 0.87f}},
        {"OverlayMaterialComponent.transparency", overlay.transparency, {0.0f, 0.0f, 0.0f}},
        {"OverlayMaterialComponent.color", overlay.color, {0.7f, 0.7f, 0.7f}},
        {"TextureSettingsComponent.offset", {settings.offset, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"TextureSettingsComponent.rotation", settings.rotation, {0.0f, 0.0f, 0.0f}},
        {"TextureSettingsComponent.scale", {settings.scale, 0.0f}, {1.0f, 1.0f, 0.0f}},
    };
    // The comparison is exact: the expected values are float literals, and a default written with
    // the same literal gives the same bits.
    for (const VectorDefault& c : cases) {
        EXPECT_EQ(c.actual.x, c.expected.x) << c.field;
        EXPECT_EQ(c.actual.y, c.expected.y) << c.field;
        EXPECT_EQ(c.actual.z, c.expected.z) << c.field;
    }
    // The wrap flags are booleans per axis and don't fit the vector table. Both start switched on.
    EXPECT_TRUE(settings.wrap.x && settings.wrap.y);
}

// A default handle of zero would be a valid first entity, so links have to start at the null
// value; otherwise a new component would seem to refer to whatever entity came first.
TEST(ComponentDefaults, LinksAndTexturesNameNoEntity) {
    const auto definition = addedWithoutValue<ObjectDefinitionDataComponent>();
    EXPECT_TRUE(isNullEntity(definition.mesh));
    // Materials and slot names both start empty, so a definition without a mesh has no slots to
    // fill either.
    EXPECT_TRUE(definition.materials.empty());
    EXPECT_TRUE(definition.slotNames.empty());

    const auto relationship = addedWithoutValue<RelationshipComponent>();
    EXPECT_TRUE(isNullEntity(relationship.parent));
    EXPECT_TRUE(relationship.children.empty());

    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<ObjectDefinitionComponent>>().target));
    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<LightDefinitionComponent>>().target));
    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<CameraComponent>>().target));
    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<EnvironmentComponent>>().target));
    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<VisibilityConfigComponent>>().target));
    EXPECT_TRUE(isNullEntity(addedWithoutValue<LinkComponent<BakingComponent>>().target));
    // The loop reads a member of a temporary. Binding the range to that data member keeps the
    // whole component alive until the loop ends; going through a function that returns a reference
    // would not.
    for (const entt::entity camera : addedWithoutValue<AuxiliaryDataComponent>().cameras) {
        EXPECT_TRUE(isNullEntity(camera));
    }
    EXPECT_TRUE(addedWithoutValue<VisibilityConfigDataComponent>().hiddenEntities.empty());

    const auto realistic = addedWithoutValue<RealisticMaterialComponent<Reference>>();
    const auto pbr = addedWithoutValue<PbrMetallicMaterialComponent<Reference>>();
    // The references are copied into the array, so those taken from temporary components stay
    // usable after this statement.
    const Reference textures[] = {realistic.bump,
                                  realistic.glossiness.texture,
                                  realistic.ior.texture,
                                  realistic.reflectance.texture,
                                  realistic.transmission.texture,
                                  realistic.diffuse.texture,
                                  pbr.bump,
                                  pbr.ao.texture,
                                  pbr.metalness.texture,
                                  pbr.roughness.texture,
                                  pbr.albedo.texture,
                                  addedWithoutValue<EmissiveMaterialComponent<Reference>>().color.texture,
                                  addedWithoutValue<WaterMaterialComponent<Reference>>().bump};
    for (const Reference& texture : textures) {
        EXPECT_TRUE(isNullEntity(texture.entity));
    }
}

// Builds the same material templates on Uri in place of Reference. An unset texture then shows as
// an address that isn't valid, rather than as a null entity.
TEST(ComponentDefaults, MaterialAssetsReferToNoTextureAddress) {
    const RealisticMaterialComponent<Uri> realistic;
    EXPECT_FALSE(realistic.bump.isValid());
    EXPECT_FALSE(realistic.diffuse.texture.isValid());
    // The colour must be the one found with Reference, as the choice of texture type has no
    // bearing on the other defaults.
    EXPECT_EQ(realistic.diffuse.color, glm::vec3(0.8f, 0.6f, 0.45f));
    EXPECT_FALSE(PbrMetallicMaterialComponent<Uri>{}.albedo.texture.isValid());
    EXPECT_FALSE(EmissiveMaterialComponent<Uri>{}.color.texture.isValid());
    EXPECT_FALSE(WaterMaterialComponent<Uri>{}.bump.isValid());
}

// An enumeration has no member initialiser to supply a default, so its starting value is the zero
// that emplacing without arguments gives. Reordering the enumerators would silently change what a
// new entity starts with.
TEST(ComponentDefaults, EnumerationsAddedWithoutValueAreZero) {
    EXPECT_EQ(addedWithoutValue<HeliodonMode>(), HeliodonMode::None);
    EXPECT_EQ(addedWithoutValue<AuxiliaryCamera>(), AuxiliaryCamera::Front);
}

// The expected pattern is public, public, private: the third section is the exception, and the
// channels inside the realistic and water materials start public.
TEST(ComponentDefaults, ANewMaterialShowsAllButItsThirdSection) {
    const auto visibility = addedWithoutValue<MaterialVisibilityComponent>();
    EXPECT_EQ(visibility.model, MaterialVisibility::Public);
    EXPECT_EQ(visibility.textureSettings, MaterialVisibility::Public);
    EXPECT_EQ(visibility.third, MaterialVisibility::Private);

    // Emplacing without arguments and value-initialising must give the same component, since code
    // may create one either way.
    EXPECT_EQ(addedWithoutValue<RealisticMaterialVisibilityComponent>(),
              RealisticMaterialVisibilityComponent{});
    // The copy is a named object because six of its channels are read in the loop below.
    const auto realistic = addedWithoutValue<RealisticMaterialVisibilityComponent>();
    for (const MaterialVisibility channel : {realistic.diffuse, realistic.transmission, realistic.reflectance,
                                             realistic.ior, realistic.glossiness, realistic.bump}) {
        EXPECT_EQ(channel, MaterialVisibility::Public);
    }
    const auto water = addedWithoutValue<WaterMaterialVisibilityComponent>();
    for (const MaterialVisibility channel : {water.color, water.transmittance, water.ior, water.bump}) {
        EXPECT_EQ(channel, MaterialVisibility::Public);
    }
}

TEST(ComponentDefaults, ANewMeshHasAnEmptyBoxAndRoomForSixteenParts) {
    const auto mesh = addedWithoutValue<MeshDataComponent>();
    EXPECT_FALSE(mesh.boundingBox.isValid());
    // The corners are inverted, with the minimum at 10,000,000 and the maximum at its negative.
    // Taking in a first point of 2 on an axis gives min(1e7, 2) = 2 and max(-1e7, 2) = 2, so the
    // box closes on that point with no special case for being empty.
    EXPECT_EQ(mesh.boundingBox.min, glm::vec3(1e7f));
    EXPECT_EQ(mesh.boundingBox.max, glm::vec3(-1e7f));
    EXPECT_TRUE(mesh.uvSets.empty());
    // A lower bound, because a standard library may round the requested bucket count up, for
    // example to a prime. With a load factor of 1, sixteen entries fit before the table has to
    // rehash.
    EXPECT_GE(mesh.uvSets.bucket_count(), 16u);
    EXPECT_EQ(mesh.uvSets.max_load_factor(), 1.0f);
}

// Here empty means that nothing has been assigned yet. The name is the exception among the texts,
// as it starts as n/a, and a light definition starts enabled.
TEST(ComponentDefaults, SharedComponentsStartEmpty) {
    EXPECT_EQ(addedWithoutValue<NameComponent>().name, "n/a");
    EXPECT_TRUE(addedWithoutValue<ScriptComponent>().code.empty());
    EXPECT_FALSE(addedWithoutValue<Uri>().isValid());
    EXPECT_TRUE(addedWithoutValue<HdriComponent>().path.empty());
    EXPECT_TRUE(addedWithoutValue<AtlasComponent>().path.empty());
    EXPECT_TRUE(addedWithoutValue<RenderDataComponent>().output.empty());
    EXPECT_FALSE(addedWithoutValue<CameraDataComponent>().flag);
    EXPECT_TRUE(addedWithoutValue<LightDefinitionDataComponent>().enabled);
    // No slot is different from slot zero, which is why the field is optional and is tested with
    // has_value().
    EXPECT_FALSE(addedWithoutValue<Changed<ObjectDefinitionDataComponent>>().slot.has_value());

    const auto thumbnail = addedWithoutValue<TimedThumbnailImpl>();
    EXPECT_TRUE(isThumbnailEmpty(thumbnail));
    EXPECT_EQ(thumbnail.size(), glm::uvec2(0, 0));
    // A thumbnail that was never rendered has time zero as well as no pixels, so both are checked
    // beside the emptiness test.
    EXPECT_EQ(thumbnail.time(), 0.0);
    EXPECT_TRUE(isThumbnailEmpty(addedWithoutValue<ThumbnailImpl>()));

    const auto transform = addedWithoutValue<Transform>();
    EXPECT_EQ(transform.position(), glm::vec3(0.0f));
    EXPECT_EQ(transform.rotation(), glm::vec3(0.0f));
    EXPECT_EQ(transform.scale(), glm::vec3(1.0f));
    EXPECT_EQ(transform.worldScale(), glm::vec3(1.0f));
    // The glm::quat constructor used here takes w first, so these arguments are the identity
    // rotation. It agrees with the zero angles, the unit scale and the identity matrices around
    // it.
    EXPECT_EQ(transform.worldRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.matrix(), glm::mat4(1.0f));
    EXPECT_EQ(transform.inverse(), glm::mat4(1.0f));
    EXPECT_EQ(addedWithoutValue<TargetedTransform>().targetDistance(), 1.0f);
}

// Copies go through the registry's swap-and-pop: the moved component must keep all its fields.
TEST(ComponentDefaults, ComponentsSurviveTheRemovalOfAnotherEntitysComponent) {
    entt::registry registry;
    // The order of the two emplace calls counts: the first entity's component must sit before the
    // second's, so that removing it leaves a gap for the last one to fill.
    const entt::entity first = registry.create();
    const entt::entity second = registry.create();
    registry.emplace<MeshDataComponent>(first);
    auto& moved = registry.emplace<MeshDataComponent>(second);
    // The values written differ from the defaults in both the map and the box, so a move that lost
    // either field would show up in the comparison.
    moved.uvSets[3] = {{0.25f, 0.5f}};
    moved.boundingBox = BoundingBox3{glm::vec3(-1.0f), glm::vec3(1.0f)};
    // A copy is needed, since the reference named moved points at a place in the storage that the
    // removal vacates.
    const MeshDataComponent expected = moved;

    registry.remove<MeshDataComponent>(first);
    // The component is fetched again by entity, because the removal has moved it to another
    // position in the storage.
    EXPECT_EQ(registry.get<MeshDataComponent>(second), expected);
}

// Two places and whether they count as equal. The pairs are tested in both directions.
struct GeoCase {
    GeoCoords a;
    GeoCoords b;
    bool equal;
};

TEST(ComponentEquality, PlacesWithinAThousandthOfADegreeAreEqual) {
    // The limit is exclusive, so a difference of exactly 0.001 is unequal. It also applies to
    // latitude and longitude separately: 0.0009 on both axes counts as equal although the straight
    // distance is about 0.0013. In the last row the latitudes agree within the limit, but the
    // longitudes differ by 0.002.
    const GeoCase cases[] = {
        {{48.8566, 2.3522}, {48.8570, 2.3522}, true}, {{0.0, 0.0}, {0.001, 0.0}, false},
        {{0.0, 0.0}, {0.0, -0.001}, false},           {{0.0, 0.0}, {0.0009, -0.0009}, true},
        {{10.0, 20.0}, {10.0005, 20.002}, false},
    };
    for (const GeoCase& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal)
            << c.a.latitude << "," << c.a.longitude << " vs " << c.b.latitude << "," << c.b.longitude;
        // Swapping the operands changes the sign of the differences, so this catches a comparison
        // that forgets to take the absolute value.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// The same layout for sun positions, given as elevation and azimuth in degrees.
struct SunCase {
    SunPosition a;
    SunPosition b;
    bool equal;
};

TEST(ComponentEquality, SunPositionsWithinFiveHundredthsOfADegreeAreEqual) {
    // The tolerance holds for each angle: differences of 0.04 and 0.03 pass together, while 0.06
    // in azimuth alone fails. Angles aren't wrapped, so 45 and 405 degrees are unequal although
    // they point the same way.
    const SunCase cases[] = {
        {{30.0, 180.0}, {30.04, 180.0}, true}, {{30.0, 180.0}, {30.05, 180.0}, false},
        {{45.0, 45.0}, {45.04, 44.97}, true},  {{45.0, 45.0}, {45.0, 45.06}, false},
        {{45.0, 45.0}, {45.0, 405.0}, false},
    };
    for (const SunCase& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal)
            << c.a.elevation << "," << c.a.azimuth << " vs " << c.b.elevation << "," << c.b.azimuth;
        // Checks the inequality operator with the operands swapped, so the two operators can't
        // disagree about a pair.
        EXPECT_EQ(c.b != c.a, !c.equal);
    }
}

TEST(ComponentEquality, DatesAndTimesCompareExactly) {
    // The default date and time has the same date and clock time as a default DateTimeComponent,
    // plus a third value of 1.0.
    const DateTime base{};
    EXPECT_EQ(base, (DateTime{{6, 5, 1987}, {11, 30, 0}, 1.0}));
    // Even a difference of one ten-millionth in the last value makes two of these unequal, in
    // contrast to places and sun positions.
    EXPECT_NE(base, (DateTime{{6, 5, 1987}, {11, 30, 0}, 1.0000001}));
    EXPECT_NE(base, (DateTime{{6, 5, 1987}, {11, 30, 1}, 1.0}));
    // Day and month are exchanged here, as are hour and minute in the next check, so a comparison
    // that mixed fields up or merely added them together would fail.
    EXPECT_NE(base, (DateTime{{5, 6, 1987}, {11, 30, 0}, 1.0}));
    EXPECT_NE((Time{11, 30, 0}), (Time{30, 11, 0}));

    EXPECT_EQ(addedWithoutValue<DateTimeComponent>(), (DateTimeComponent{{6, 5, 1987}, {11, 30, 0}}));
    EXPECT_NE(addedWithoutValue<DateTimeComponent>(), (DateTimeComponent{{6, 5, 1987}, {11, 31, 0}}));
}

// The project's place compares within the tolerance of places; its other fields exactly.
TEST(ComponentEquality, LocationsCompareTheirPlaceWithinTolerance) {
    const LocationComponent location;
    LocationComponent nudged = location;
    // Half of the 0.001 degree tolerance, so the two locations still count as equal.
    nudged.coords.latitude += 0.0005;
    EXPECT_EQ(location, nudged);
    // The latitude keeps its nudge, which was shown above to make no difference, so the inequality
    // must come from the north angle alone.
    nudged.northAngle = 0.0001;
    EXPECT_NE(location, nudged);
}

TEST(ComponentEquality, DataComponentsCompareEveryField) {
    const entt::entity a = entt::entt_traits<entt::entity>::construct(1, 0);
    const entt::entity b = entt::entt_traits<entt::entity>::construct(2, 0);
    // Has the same index as a but a later version, as a handle does when its slot is used again
    // after a destroy.
    const entt::entity aRecycled = entt::entt_traits<entt::entity>::construct(1, 1);

    EXPECT_EQ((RelationshipComponent{a, {a, b}}), (RelationshipComponent{a, {a, b}}));
    // The same children in another order make a different relationship, so the list is compared as
    // a sequence and not as a set.
    EXPECT_NE((RelationshipComponent{a, {a, b}}), (RelationshipComponent{a, {b, a}}));
    // Links must compare the version too; otherwise a link to a destroyed entity would equal a
    // link to its successor in the same slot.
    EXPECT_NE((LinkComponent<CameraComponent>{a}), (LinkComponent<CameraComponent>{aRecycled}));

    TextureSettingsComponent settings;
    settings.wrap.y = false;
    EXPECT_NE(settings, TextureSettingsComponent{});

    // Sets one texture nested inside a channel, then clears it again. The return to equality shows
    // that this texture was the sole cause of the difference.
    RealisticMaterialComponent<Reference> textured;
    textured.ior.texture = Reference{b};
    EXPECT_NE(textured, RealisticMaterialComponent<Reference>{});
    textured.ior.texture = Reference{};
    EXPECT_EQ(textured, RealisticMaterialComponent<Reference>{});

    // Changing the slot names alone, with mesh and materials still unset, must be enough to make
    // two definitions differ.
    ObjectDefinitionDataComponent definition;
    definition.slotNames = {"glass"};
    EXPECT_NE(definition, ObjectDefinitionDataComponent{});

    MeshDataComponent mesh;
    // Adds an entry to the map while the bounding box stays at its default, so the inequality can
    // come only from the coordinate sets.
    mesh.uvSets[7] = {{0.0f, 1.0f}};
    EXPECT_NE(mesh, MeshDataComponent{});

    // A marker that names a slot differs from one that names none.
    EXPECT_NE((Changed<ObjectDefinitionDataComponent>{2}), (Changed<ObjectDefinitionDataComponent>{}));
}

} // namespace
} // namespace quorin::dawn
