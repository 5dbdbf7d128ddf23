/*
 * Places a small imported scene graph, and a file configuration that refers to it, into a document
 * and checks the resulting entities. ImportedFile fills the document's library with two
 * definitions and the graph; the graph's place() then creates the entities and reports them
 * through a map from file ids. Assertions go through that map or through a search by name, and
 * placements are checked as points carried through the world matrix. A document and its fixture
 * are made anew for each test or case, so undo history and ids are not shared.
 */
#include "support/AssetDocument.h"

#include "asset/AssetEntities.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Edits.h"
#include "document/Heliodon.h"
#include "document/Instantiate.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <algorithm>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using foundation::Uid;
using quorin::test::AssetDocument;

// Shared by the descriptors of a run, so a URI rebuilt from the same fragment equals the one in
// the library. The test of placements under a parent finds the box that way.
const Uid kPlacementImporter = Uid::generate();

// The fragment tells this importer's URIs apart, and the scene graph keys its nodes by URI, so
// assets in one document need different fragments.
AssetDescriptor placementDescriptor(AssetType type, const std::string& fragment, const std::string& name) {
    return AssetDescriptor(type, Uri("importer", kPlacementImporter.toString(), fragment), name,
                           kPlacementImporter, false, AssetState::None, "n/a");
}

// Angles are in degrees. The matrix scales first, then turns, then moves: with the table's values
// (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and finally (1, 4, 3).
Transform transform(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale) {
    Transform result;
    result.setPosition(position);
    result.setRotation(degrees);
    result.setScale(scale);
    return result;
}

// A small imported file: a table in the group "Floor" holding a hidden vase, a chair whose
// parent the file does not know, a rotated shelf at the root carrying two lamps aimed at points.
struct ImportedFile {
    Uid floor = Uid::generate();
    Uid table = Uid::generate();
    Uid vase = Uid::generate();
    Uid chair = Uid::generate();
    Uid shelf = Uid::generate();
    Uid lampA = Uid::generate();
    Uid lampB = Uid::generate();
    // The graph lists it as "Attic", but no node has it as parent, so it gets no entry in the
    // instance map.
    Uid unusedGroup = Uid::generate();
    std::shared_ptr<SceneGraphAsset> graph;

    // The ids above are set before this body runs, so nodes can name their parents by id. Both
    // node lists are keyed by the URI of the definition to instantiate: four boxes and two lamps.
    explicit ImportedFile(AssetDocument& document) {
        auto box = std::make_shared<ObjectDefinitionAsset>(
            placementDescriptor(AssetType::ObjectDefinition, "box", "box"));
        auto lamp = std::make_shared<LightDefinitionAsset>(
            placementDescriptor(AssetType::LightDefinition, "lamp", "lamp"));
        graph =
            std::make_shared<SceneGraphAsset>(placementDescriptor(AssetType::SceneGraph, "graph", "room"));
        graph->groups = {{"Floor", floor}, {"Attic", unusedGroup}};
        // A row holds name, transform, visibility, parent id and own id. Transforms are relative
        // to the graph's root even for a node with a parent. The chair's new parent id matches
        // nothing in the file and the shelf's is a default one; both nodes end up directly under
        // the root.
        graph->nodes[box->descriptor().uri] = {
            {"table", transform({1, 2, 3}, {0, 0, 90}, {2, 2, 2}), true, floor, table},
            {"vase", transform({0, 0, 1}, {0, 0, 0}, {1, 1, 1}), false, table, vase},
            {"chair", transform({5, 0, 0}, {0, 0, 0}, {1, 1, 1}), true, Uid::generate(), chair},
            {"shelf", transform({0, -1, 0}, {90, 0, 0}, {1, 1, 1}), true, Uid(), shelf},
        };
        // Position comes before target, and both are in the graph's coordinates, not in those of
        // the shelf.
        graph->targetedNodes[lamp->descriptor().uri] = {
            {"lamp A", shelf, lampA, {3, 0, 0}, {0, 0, 0}},
            {"lamp B", shelf, lampB, {0, 0, 5}, {0, 0, 0}},
        };
        document.library().add(box);
        document.library().add(lamp);
        document.library().add(graph);
    }
};

const Registry& registryOf(const AssetDocument& document) {
    return document.registry();
}

// An entity can still be in the registry and carry UndeadComponent, so valid() alone is not
// enough. It has to come first, because all_of() must not be asked about an invalid entity.
bool isLive(const AssetDocument& document, entt::entity entity) {
    return registryOf(document).valid(entity) && !registryOf(document).all_of<UndeadComponent>(entity);
}

std::vector<std::string> childNames(AssetDocument& document, entt::entity entity) {
    std::vector<std::string> names;
    for (const entt::entity child : relationship(document, entity).children) {
        names.push_back(archetypeName(document, child));
    }
    // Makes comparisons independent of sibling order. Capitals sort before small letters, hence
    // "Floor" ahead of "chair" in the expected list.
    std::sort(names.begin(), names.end());
    return names;
}

// The live entity named `name`; null when there is none.
entt::entity entityNamed(AssetDocument& document, const std::string& name) {
    // The first match in the view's order is returned, so a name shared by several live entities
    // gives just one of them.
    for (const entt::entity entity : registryOf(document).view<const ArchetypeComponent>()) {
        if (isLive(document, entity) && archetypeName(document, entity) == name) {
            return entity;
        }
    }
    return entt::null;
}

glm::vec3 worldPoint(const AssetDocument& document, entt::entity entity, const glm::vec3& local) {
    // The fourth component of 1 lets the translation take part. The local origin gives the
    // entity's position, and a unit axis shows its turn and scale as well.
    return glm::vec3(transformOf(document, entity).matrix() * glm::vec4(local, 1.0f));
}

void expectPlacedNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

TEST(ImportPlacement, NodesHangUnderTheirParentsWithTheirTransformsBelowOneRoot) {
    AssetDocument document;
    const ImportedFile file(document);
    SceneGraphAsset::InstanceMap instances;
    std::vector<entt::entity> hidden;
    const entt::entity root =
        file.graph->place(document, ArchetypeLevel::Public, {10, 0, 0}, entt::null, "", instances, hidden);

    ASSERT_TRUE(isLive(document, root));
    EXPECT_TRUE(registryOf(document).all_of<GroupInstanceComponent>(root));
    EXPECT_EQ(archetypeName(document, root), "room");
    EXPECT_EQ(parentOf(document, root), entt::entity{entt::null});
    // The table is absent because it hangs under Floor, and the lamp group because it hangs under
    // the shelf.
    EXPECT_EQ(childNames(document, root), (std::vector<std::string>{"Floor", "chair", "shelf"}));

    const entt::entity floor = instances.at(file.floor);
    const entt::entity table = instances.at(file.table);
    const entt::entity shelf = instances.at(file.shelf);
    EXPECT_EQ(parentOf(document, floor), root);
    EXPECT_EQ(parentOf(document, table), floor);
    EXPECT_EQ(parentOf(document, instances.at(file.vase)), table);
    EXPECT_EQ(parentOf(document, instances.at(file.chair)), root);
    EXPECT_FALSE(instances.contains(file.unusedGroup));
    EXPECT_EQ(hidden, std::vector<entt::entity>{instances.at(file.vase)});

    // Two lamps under an object instance are gathered in a group named after it.
    const entt::entity lampGroup = parentOf(document, instances.at(file.lampA));
    EXPECT_EQ(parentOf(document, instances.at(file.lampB)), lampGroup);
    EXPECT_EQ(parentOf(document, lampGroup), shelf);
    EXPECT_EQ(archetypeName(document, lampGroup), "shelf");
    EXPECT_EQ(archetypeName(document, instances.at(file.lampA)), "lamp A");

    // World points worked out by hand: the root moved by (10, 0, 0) carries everything along.
    // The table scales by 2, turns 90 degrees about z and moves to (1, 2, 3).
    expectPlacedNear(worldPoint(document, table, {1, 0, 0}), {11, 4, 3});
    // The vase's own (0, 0, 1) is moved by the root alone. Taken as relative to the table it would
    // be scaled and moved too, and land at (11, 2, 5).
    expectPlacedNear(worldPoint(document, instances.at(file.vase), {0, 0, 0}), {10, 0, 1});
    expectPlacedNear(worldPoint(document, instances.at(file.chair), {0, 0, 0}), {15, 0, 0});
    // The shelf turns 90 degrees about x: its y axis becomes the world's z axis.
    expectPlacedNear(worldPoint(document, shelf, {0, 1, 0}), {10, -1, 1});
    // A lamp looks along its -z axis at its target.
    expectPlacedNear(worldPoint(document, instances.at(file.lampA), {0, 0, 0}), {13, 0, 0});
    expectPlacedNear(worldPoint(document, instances.at(file.lampA), {0, 0, -1}), {12, 0, 0});
    expectPlacedNear(worldPoint(document, instances.at(file.lampB), {0, 0, -1}), {10, 0, 4});
}

TEST(ImportPlacement, OneUndoRemovesTheWholePlacementAndRedoBringsItBack) {
    AssetDocument document;
    const ImportedFile file(document);
    entt::entity root = entt::null;
    SceneGraphAsset::InstanceMap instances;
    {
        // Gathers the placement's commands into one undo step. The enclosing block ends the batch
        // before undo() is called.
        const foundation::CommandBatch batch(document.commandStack(), true);
        std::vector<entt::entity> hidden;
        root = file.graph->place(document, ArchetypeLevel::Public, {0, 0, 0}, entt::null, "", instances, hidden);
    }
    std::vector<entt::entity> placed{root};
    for (const auto& [id, entity] : instances) {
        placed.push_back(entity);
    }
    // The root plus seven ids of the file: Floor, table, vase, chair, shelf and two lamps. The
    // group made for the lamps has no id in the file and is not counted.
    ASSERT_EQ(placed.size(), 8U);

    foundation::CommandStack& stack = document.commandStack();
    stack.undo();
    stack.processRequests();
    for (const entt::entity entity : placed) {
        EXPECT_FALSE(isLive(document, entity));
    }
    // The placement was a single step, and filling the library put none on the stack.
    EXPECT_FALSE(stack.canUndo());

    stack.redo();
    stack.processRequests();
    for (const entt::entity entity : placed) {
        EXPECT_TRUE(isLive(document, entity));
    }
    // Handles collected before the undo are live again after the redo, so the map still leads to
    // the same nodes.
    EXPECT_EQ(parentOf(document, instances.at(file.table)), instances.at(file.floor));
    expectPlacedNear(worldPoint(document, instances.at(file.table), {1, 0, 0}), {1, 4, 3});
}

TEST(ImportPlacement, TheRootIsNamedAfterTheSceneGraphUnderAParent) {
    AssetDocument document;
    const ImportedFile file(document);
    auto config =
        std::make_shared<FileConfigAsset>(placementDescriptor(AssetType::FileConfig, "config", "room.obj"));
    document.library().add(config);
    SceneGraphAsset::InstanceMap instances;
    std::vector<entt::entity> hidden;
    const entt::entity holder =
        file.graph->place(document, ArchetypeLevel::Public, {0, 0, 0}, entt::null, "", instances, hidden);
    // Leaves out the name and the output collections. The name then comes from the graph's
    // descriptor, although the library also holds a configuration named "room.obj".
    const entt::entity root = file.graph->place(document, ArchetypeLevel::Public, {0, 0, 0}, holder);
    EXPECT_EQ(parentOf(document, root), holder);
    EXPECT_EQ(archetypeName(document, root), "room");
}

// A model dropped onto an object stands at the point under the cursor whatever the placement of
// the object it goes under, keeping its own turn and size in the world: the scene graph's root
// and an object definition's instance alike.
TEST(ImportPlacement, APlacementUnderAParentStandsAtTheWorldPoint) {
    struct Case {
        const char* name;
        glm::vec3 position;
        glm::vec3 degrees;
        float scale;
    };
    const Case parents[] = {
        {"moved", {-12.91f, 0.0f, -9.74f}, {0, 0, 0}, 1.0f},
        {"moved, turned and scaled", {3, 1, -2}, {0, 90, 0}, 2.0f},
        {"turned about two axes and shrunk", {1, 2, 3}, {30, 45, 0}, 0.5f},
    };
    const glm::vec3 point(-4.35f, 0.22f, -10.20f);
    for (const Case& c : parents) {
        SCOPED_TRACE(c.name);
        AssetDocument document;
        const ImportedFile file(document);
        SceneGraphAsset::InstanceMap instances;
        std::vector<entt::entity> hidden;
        const entt::entity parent =
            file.graph->place(document, ArchetypeLevel::Public, {0, 0, 0}, entt::null, "", instances, hidden);
        // Edited after its own placement, so the second placement meets a parent whose world
        // matrix is not the identity.
        editPosition(document, parent, c.position);
        editRotation(document, parent, c.degrees);
        editScale(document, parent, glm::vec3(c.scale));

        // A second map, since both placements use the same file ids and the chair checked below
        // must be the new one.
        SceneGraphAsset::InstanceMap placed;
        const entt::entity root =
            file.graph->place(document, ArchetypeLevel::Public, point, parent, "", placed, hidden);
        EXPECT_EQ(parentOf(document, root), parent);
        expectPlacedNear(worldPoint(document, root, {0, 0, 0}), point);
        // A unit step reveals turn and scale. Under the second parent an unadjusted root would
        // give a step of length 2 in another direction, so its local transform has to cancel the
        // parent's.
        expectPlacedNear(worldPoint(document, root, {1, 0, 0}), point + glm::vec3(1, 0, 0));
        expectPlacedNear(worldPoint(document, placed.at(file.chair), {0, 0, 0}), point + glm::vec3(5, 0, 0));

        // instantiateDefinition() takes the definition as an entity, so the box's URI is first
        // resolved to one.
        const entt::entity box =
            ensureAssetEntity(document, placementDescriptor(AssetType::ObjectDefinition, "box", "box").uri,
                              ArchetypeLevel::Public);
        const entt::entity instance =
            instantiateDefinition(document, box, ArchetypeLevel::Public, point, parent);
        EXPECT_EQ(parentOf(document, instance), parent);
        expectPlacedNear(worldPoint(document, instance, {0, 0, 0}), point);
        expectPlacedNear(worldPoint(document, instance, {0, 1, 0}), point + glm::vec3(0, 1, 0));
    }
}

TEST(ImportPlacement, AFileConfigurationPlacesItsViewsWithTheirEnvironmentsAndHiddenItems) {
    AssetDocument document;
    const ImportedFile file(document);
    auto config =
        std::make_shared<FileConfigAsset>(placementDescriptor(AssetType::FileConfig, "config", "room.obj"));
    config->sceneGraph = file.graph->descriptor().uri;
    // Needed for renders and environments to appear at all: the last test leaves it at its default
    // and gets neither.
    config->useHeliodons = true;
    FileConfigAsset::HeliodonRecord summer;
    summer.name = "Summer";
    summer.mode = HeliodonMode::Manual;
    summer.sun = SunPosition{30.0, 120.0};
    FileConfigAsset::HeliodonRecord winter;
    winter.name = "Winter";
    winter.mode = HeliodonMode::DateTime;
    config->heliodons = {summer, winter};
    FileConfigAsset::ViewRecord east;
    east.name = "East";
    east.position = {1, 2, 3};
    east.target = {0, 0, 0};
    east.fieldOfView = 60.0;
    east.heliodon = FileConfigAsset::kFirstHeliodon;
    east.type = RenderType::Panorama;
    // The chair is visible in the import and hidden by this view, the vase is hidden by both, and
    // the third id belongs to no node.
    east.hidden = {file.chair, file.vase, Uid::generate()};
    east.output = "east.png";
    // Copied once East is complete, so West shares its camera, type and output path and differs in
    // name, environment and hidden list.
    FileConfigAsset::ViewRecord west = east;
    west.name = "West";
    west.heliodon = 1;
    west.hidden = {};
    config->views = {east, west};
    document.library().add(config);

    config->place(document, ArchetypeLevel::Public);

    // The entities are found by name, as the call above hands none of them to the test. The root
    // carries the configuration's name here, not the graph's "room".
    const entt::entity root = entityNamed(document, "room.obj");
    ASSERT_NE(root, entt::entity{entt::null});
    EXPECT_TRUE(registryOf(document).all_of<GroupInstanceComponent>(root));
    const entt::entity vase = entityNamed(document, "vase");
    const entt::entity chair = entityNamed(document, "chair");
    // Environments, renders and cameras get the suffix, while the visibility configurations below
    // keep the view's plain name.
    const entt::entity summerEnvironment = entityNamed(document, "Summer [imported]");
    const entt::entity winterEnvironment = entityNamed(document, "Winter [imported]");
    ASSERT_TRUE(isLive(document, summerEnvironment));
    EXPECT_EQ(heliodonMode(document, summerEnvironment), HeliodonMode::Manual);
    EXPECT_DOUBLE_EQ(sunPosition(document, summerEnvironment).azimuth, 120.0);
    EXPECT_EQ(heliodonMode(document, winterEnvironment), HeliodonMode::DateTime);

    struct Expected {
        std::string render;
        entt::entity environment;
        std::string configuration;
        std::vector<entt::entity> hidden;
    };
    // The import's hidden nodes come first, then the view's own (the vase twice); unknown ids
    // are skipped.
    const Expected expected[] = {
        {"East [imported]", summerEnvironment, "East", {vase, chair, vase}},
        {"West [imported]", winterEnvironment, "West", {vase}},
    };
    for (const Expected& view : expected) {
        const entt::entity render = entityNamed(document, view.render);
        // The camera has the same name as its render, so this makes sure the search returned the
        // render before renderCamera() is asked.
        ASSERT_TRUE(registryOf(document).all_of<RenderComponent>(render)) << view.render;
        const entt::entity camera = renderCamera(document, render);
        EXPECT_EQ(archetypeName(document, camera), view.render);
        EXPECT_EQ(renderEnvironment(document, render), view.environment);
        const entt::entity configuration = renderVisibilityConfig(document, render);
        EXPECT_EQ(archetypeName(document, configuration), view.configuration);
        // Compared as a list, so order and repeats count. West hides nothing of its own and still
        // has the vase from the import.
        EXPECT_EQ(visibilityConfigHiddenEntities(document, configuration), view.hidden);
        EXPECT_EQ(renderType(document, render), RenderType::Panorama);
        EXPECT_EQ(renderOutputPath(document, render), std::filesystem::path("east.png"));
        expectPlacedNear(registryOf(document).get<TargetedTransform>(camera).position(), {1, 2, 3});
        expectPlacedNear(registryOf(document).get<TargetedTransform>(camera).target(), {0, 0, 0});
        EXPECT_DOUBLE_EQ(fov(document, camera), 60.0);
    }
}

TEST(ImportPlacement, WithoutHeliodonsInUseOnlyTheSceneGraphIsPlaced) {
    AssetDocument document;
    const ImportedFile file(document);
    auto config =
        std::make_shared<FileConfigAsset>(placementDescriptor(AssetType::FileConfig, "config", "room.obj"));
    config->sceneGraph = file.graph->descriptor().uri;
    // With one view present, the lack of renders below comes from the unset switch and not from an
    // empty list.
    config->views.emplace_back();
    document.library().add(config);
    config->place(document, ArchetypeLevel::Public);
    EXPECT_NE(entityNamed(document, "room.obj"), entt::entity{entt::null});
    const auto renders = registryOf(document).view<const RenderComponent>();
    const auto environments = registryOf(document).view<const EnvironmentComponent>();
    // These views are not filtered by isLive(), so an undone render or environment would count
    // here too.
    EXPECT_EQ(renders.begin(), renders.end());
    EXPECT_EQ(environments.begin(), environments.end());
}

} // namespace
