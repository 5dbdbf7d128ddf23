#include "support/LibraryProject.h"

#include "api/Archetype.h"
#include "api/ObjectDefinition.h"
#include "api/RealisticMaterial.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshSection.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "document/Archetypes.h"
#include "document/Edits.h"
#include "document/ImporterOption.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::LibraryProject;

// A crate (a unit cube of quads) and a lid (one quad above it), each with its own material.
const char* const kShedObj = R"(mtllib shed.mtl
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
o crate
usemtl oak
f 1 4 3 2
f 5 6 7 8
f 1 2 6 5
f 4 8 7 3
f 1 5 8 4
f 2 3 7 6
v 0 1.5 0
v 1 1.5 0
v 1 1.5 1
v 0 1.5 1
o lid
usemtl steel
f 9 12 11 10
)";

const char* const kShedMtl = "newmtl oak\nKd 0.6 0.4 0.2\nnewmtl steel\nKd 0.3 0.3 0.35\n";

void writeText(const fs::path& path, const char* text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a placed scene item shows of itself, by name, so that two documents can be compared.
struct PlacedItem {
    std::string parent;
    glm::vec3 position{0.0F};
    glm::vec3 rotation{0.0F};
    glm::vec3 scale{1.0F};
    glm::mat4 world{1.0F};
    std::string definition;

    friend bool operator==(const PlacedItem& a, const PlacedItem& b) {
        const auto near = [](const glm::vec3& x, const glm::vec3& y) {
            return glm::all(glm::epsilonEqual(x, y, 1e-4F));
        };
        bool sameWorld = true;
        for (int column = 0; column < 4; ++column) {
            sameWorld = sameWorld && glm::all(glm::epsilonEqual(a.world[column], b.world[column], 1e-4F));
        }
        return a.parent == b.parent && near(a.position, b.position) && near(a.rotation, b.rotation) &&
               near(a.scale, b.scale) && sameWorld && a.definition == b.definition;
    }
    friend std::ostream& operator<<(std::ostream& out, const PlacedItem& item) {
        return out << "{parent " << item.parent << ", position (" << item.position.x << ", "
                   << item.position.y << ", " << item.position.z << "), definition " << item.definition
                   << "}";
    }
};

const auto kPlacedTypes =
    static_cast<Archetype::Type>(static_cast<std::uint64_t>(Archetype::Type::ObjectInstance) |
                                 static_cast<std::uint64_t>(Archetype::Type::GroupInstance));

// Every live object and group instance of the document by name.
std::map<std::string, PlacedItem> placedItems(DocumentImpl& document) {
    std::map<std::string, PlacedItem> items;
    for (const entt::entity entity : document.entitiesOfType(kPlacedTypes)) {
        if (!isLiveSceneGraphItem(document, entity)) {
            continue;
        }
        PlacedItem item;
        const entt::entity parent = parentOf(document, entity);
        item.parent = parent == entt::null ? "" : archetypeName(document, parent);
        const Transform& transform = transformOf(document, entity);
        item.position = transform.position();
        item.rotation = transform.rotation();
        item.scale = transform.scale();
        item.world = transform.matrix();
        if (document.isOfType(Archetype::Type::ObjectInstance, entity)) {
            const entt::entity definition = objectInstanceDefinition(document, entity);
            if (definition != entt::null) {
                item.definition = document.registry().get<Uri>(definition).toString();
            }
        }
        items[archetypeName(document, entity)] = item;
    }
    return items;
}

entt::entity liveItemNamed(DocumentImpl& document, const std::string& name) {
    for (const entt::entity entity : document.entitiesOfType(kPlacedTypes)) {
        if (isLiveSceneGraphItem(document, entity) && archetypeName(document, entity) == name) {
            return entity;
        }
    }
    return entt::null;
}

glm::vec3 worldPoint(DocumentImpl& document, entt::entity entity, const glm::vec3& local) {
    return glm::vec3(transformOf(document, entity).matrix() * glm::vec4(local, 1.0F));
}

// The object-definition assets of an import by name.
std::map<std::string, std::shared_ptr<ObjectDefinitionAsset>> definitionsOf(LibraryProject& project,
                                                                            const foundation::Uid& importer) {
    std::map<std::string, std::shared_ptr<ObjectDefinitionAsset>> found;
    for (const Uri& uri : project.library().importerAssets(importer)) {
        if (auto definition =
                std::dynamic_pointer_cast<ObjectDefinitionAsset>(project.library().getAsset(uri))) {
            found[definition->descriptor().name] = definition;
        }
    }
    return found;
}

// An OBJ with its MTL imported and placed through the library, its placed items moved, turned,
// scaled and nested by the user, then saved: a fresh System opening the project finds the same
// definitions with their meshes and materials, and the same items in the same places. An embedded
// import opens from the project alone, a linked one by reading its file again.
TEST(ObjProject, AnImportedAndPlacedObjOpensAgainWithItsDefinitionsAndPlacedItems) {
    struct Case {
        const char* name;
        std::vector<ImporterOption> options;
        bool removeSourceBeforeOpening;
    };
    const Case cases[] = {{"embedded", {ImporterOption{}}, true}, {"linked", {}, false}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        LibraryProject writer;
        const fs::path obj = writer.file("shed.obj");
        writeText(obj, kShedObj);
        writeText(writer.file("shed.mtl"), kShedMtl);
        writer.library().importAndInstantiate(obj, each.options);
        ASSERT_TRUE(writer.settle());
        const foundation::Uid id = writer.library().importerOfFile(obj);
        ASSERT_FALSE(id.isNull());

        // The placement: one root named after the file, holding one instance per shape.
        const entt::entity root = liveItemNamed(writer.document(), "shed.obj");
        const entt::entity crate = liveItemNamed(writer.document(), "shed_crate");
        const entt::entity lid = liveItemNamed(writer.document(), "shed_lid");
        ASSERT_NE(root, entt::null);
        ASSERT_NE(crate, entt::null);
        ASSERT_NE(lid, entt::null);
        EXPECT_EQ(parentOf(writer.document(), crate), root);
        EXPECT_EQ(parentOf(writer.document(), lid), root);

        // The user's changes, each one an undoable edit.
        DocumentImpl& edited = writer.document();
        ASSERT_TRUE(editPosition(edited, root, {2.0F, 0.0F, -3.0F}));
        ASSERT_TRUE(editScale(edited, crate, {2.0F, 2.0F, 2.0F}));
        ASSERT_TRUE(editRotation(edited, lid, {0.0F, 90.0F, 0.0F}));
        ASSERT_TRUE(editParent(edited, lid, crate));
        ASSERT_TRUE(writer.settle());
        const std::map<std::string, PlacedItem> written = placedItems(edited);
        ASSERT_EQ(written.size(), 3U);
        const std::vector<Uri> assets = writer.library().importerAssets(id);
        const fs::path project = writer.file("shed.slnx");
        ASSERT_TRUE(writer.document().saveAs(project));
        if (each.removeSourceBeforeOpening) {
            fs::remove(obj);
            fs::remove(writer.file("shed.mtl"));
        }

        LibraryProject reader;
        ASSERT_TRUE(reader.document().open(project));
        ASSERT_TRUE(reader.settle());
        DocumentImpl& opened = reader.document();
        EXPECT_FALSE(opened.canUndo());
        EXPECT_EQ(reader.library().importers(), std::vector<foundation::Uid>{id});
        EXPECT_EQ(reader.library().importerAssets(id), assets);

        // The placed items: same names, parents, local transforms, world matrices and definitions.
        EXPECT_EQ(placedItems(opened), written);
        // The crate's far corner, worked out by hand: scaled by 2, then moved with the root.
        const entt::entity openedCrate = liveItemNamed(opened, "shed_crate");
        ASSERT_NE(openedCrate, entt::null);
        const glm::vec3 corner = worldPoint(opened, openedCrate, {1.0F, 1.0F, 1.0F});
        EXPECT_TRUE(glm::all(glm::epsilonEqual(corner, glm::vec3(4.0F, 2.0F, -1.0F), 1e-4F)));
        EXPECT_EQ(archetypeName(opened, parentOf(opened, liveItemNamed(opened, "shed_lid"))), "shed_crate");

        // The definitions with their meshes and materials, as assets and as document entities.
        const auto definitions = definitionsOf(reader, id);
        ASSERT_EQ(definitions.size(), 2U);
        struct Shape {
            const char* name;
            std::size_t triangles;
            glm::vec3 diffuse;
        };
        const Shape shapes[] = {{"shed_crate", 12, {0.6F, 0.4F, 0.2F}}, {"shed_lid", 2, {0.3F, 0.3F, 0.35F}}};
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.name);
            ASSERT_TRUE(definitions.contains(shape.name));
            const ObjectDefinitionAsset& asset = *definitions.at(shape.name);
            const auto mesh = std::dynamic_pointer_cast<MeshAsset>(reader.library().getAsset(asset.mesh()));
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->sections().size(), 1U);
            EXPECT_EQ(dynamic_cast<const SubMesh&>(*mesh->sections()[0]).triangles.size(), shape.triangles);

            // The definition entity is the one the placed instance shows.
            const entt::entity entity = objectInstanceDefinition(opened, liveItemNamed(opened, shape.name));
            ASSERT_NE(entity, entt::null);
            EXPECT_EQ(opened.registry().get<Uri>(entity), asset.descriptor().uri);
            const ObjectDefinition definition(entity, &opened);
            ASSERT_TRUE(definition.mesh().has_value());
            EXPECT_EQ(opened.registry().get<Uri>(definition.mesh()->entity()), asset.mesh());
            const std::vector<entt::entity> materials = definition.materials();
            ASSERT_EQ(materials.size(), 1U);
            ASSERT_EQ(asset.materials().size(), 1U);
            EXPECT_EQ(opened.registry().get<Uri>(materials[0]), asset.materials()[0]);
            const glm::vec3 diffuse = RealisticMaterial(materials[0], &opened).diffuse();
            EXPECT_TRUE(glm::all(glm::epsilonEqual(diffuse, shape.diffuse, 1e-5F)));
        }
    }
}

} // namespace
} // namespace quorin::dawn
