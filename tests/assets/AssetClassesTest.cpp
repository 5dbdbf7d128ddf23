/*
 * Exercises the asset classes by themselves, without a document or library. Most tests build a
 * descriptor, let createAsset choose the class for its type and then look at defaults, copies,
 * printed text or the data the class accepts. The mesh tests rely on addSection checking and
 * repairing a section as it is added, and the object definition and material tests on
 * dependencies() and remap() working on the same addresses.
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
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeindex>

namespace {

using namespace quorin;
using namespace quorin::dawn;

// Address, name and reference are the same for each type, so the type is the one thing that
// differs between the assets made from it.
AssetDescriptor descriptorOf(AssetType type) {
    return AssetDescriptor(type, Uri("importer", "abc", "1"), "name", foundation::Uid(), false,
                           AssetState::None, "ref");
}

// Differs from other addresses by its fragment alone, which keeps the dependency tests short:
// uri("a") and uri("b") are two assets of one import.
Uri uri(const std::string& fragment) {
    return Uri("importer", "abc", fragment);
}

TEST(AssetClasses, CreateAssetMakesTheClassOfEachSingleKind) {
    struct Case {
        AssetType type;
        // A std::type_info cannot be copied into a table; std::type_index wraps it and can be
        // compared.
        std::type_index made;
    };
    const Case cases[] = {
        {AssetType::ObjectDefinition, typeid(ObjectDefinitionAsset)},
        {AssetType::LightDefinition, typeid(LightDefinitionAsset)},
        {AssetType::Material, typeid(MaterialAsset)},
        {AssetType::Mesh, typeid(MeshAsset)},
        {AssetType::Texture, typeid(TextureAsset)},
        {AssetType::FileConfig, typeid(FileConfigAsset)},
        {AssetType::SceneGraph, typeid(SceneGraphAsset)},
        {AssetType::RawData, typeid(RawDataAsset)},
        {AssetType::Gizmo, typeid(GizmoOverlayAsset)},
        {AssetType::SafeFrame, typeid(SafeFrameOverlayAsset)},
        {AssetType::SpotLightGizmo, typeid(SpotLightGizmoOverlayAsset)},
        {AssetType::GridGizmo, typeid(GridGizmoOverlayAsset)},
        {AssetType::File, typeid(FileAsset)},
    };
    for (const Case& c : cases) {
        const auto asset = createAsset(descriptorOf(c.type));
        ASSERT_NE(asset, nullptr) << assetTypeToString(c.type);
        // typeid on the dereferenced pointer names the dynamic class, so a base class of the
        // expected one would not pass.
        EXPECT_EQ(std::type_index(typeid(*asset)), c.made) << assetTypeToString(c.type);
        EXPECT_EQ(asset->descriptor().type, c.type);
        EXPECT_EQ(asset->descriptor().ref, "ref");
        EXPECT_FALSE(asset->thumbnail().isValid());
    }
}

TEST(AssetClasses, CreateAssetRefusesKindsThatAreNotOneKnownBit) {
    // None has no bit and Mesh | Texture has two. The values 1 and 0x100000 are single bits, which
    // shows that having one bit is not enough: a class must exist for it.
    for (const auto type :
         {AssetType::None, AssetType{1}, AssetType::Mesh | AssetType::Texture, AssetType{0x100000}}) {
        EXPECT_EQ(createAsset(descriptorOf(type)), nullptr) << static_cast<std::uint64_t>(type);
    }
}

TEST(AssetClasses, EmptyAssetsHoldTheirClassDefaults) {
    const auto light = std::dynamic_pointer_cast<LightDefinitionAsset>(
        createAsset(descriptorOf(AssetType::LightDefinition)));
    EXPECT_TRUE(light->enabled);
    EXPECT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->angle, 50.0f);
    EXPECT_EQ(light->falloff, 0.0f);
    EXPECT_EQ(light->color, glm::vec3(0.0f));

    const auto texture =
        std::dynamic_pointer_cast<TextureAsset>(createAsset(descriptorOf(AssetType::Texture)));
    EXPECT_EQ(texture->size(), glm::uvec2(0, 0));
    EXPECT_EQ(texture->format(), TextureFormat::RGB24);
    EXPECT_TRUE(texture->data().empty());

    const auto mesh = std::dynamic_pointer_cast<MeshAsset>(createAsset(descriptorOf(AssetType::Mesh)));
    EXPECT_TRUE(mesh->sections().empty());
    // The box of an empty mesh is inverted, with its minimum at 1e7 and its maximum at -1e7.
    // Taking the minimum and maximum with a first point such as (2, 3, 4) therefore gives exactly
    // that point, where a box starting at zero would keep the origin inside.
    EXPECT_EQ(mesh->boundingBox().min, glm::vec3(1e7f));
    EXPECT_EQ(mesh->boundingBox().max, glm::vec3(-1e7f));

    const auto material =
        std::dynamic_pointer_cast<MaterialAsset>(createAsset(descriptorOf(AssetType::Material)));
    EXPECT_EQ(material->model(), MaterialModel::Realistic);
    // Checked as a pointer first, since the cast to a reference below would throw for another
    // model.
    ASSERT_NE(dynamic_cast<RealisticMaterialAsset*>(material->modelAsset()), nullptr);
    const auto& realistic = dynamic_cast<RealisticMaterialAsset&>(*material->modelAsset()).channels;
    EXPECT_EQ(realistic.diffuse.color, glm::vec3(0.8f, 0.6f, 0.45f));
    EXPECT_EQ(realistic.ior.value, 1.0);
    // The base class has to be named because MaterialAsset's own model() hides the field of the
    // same name.
    EXPECT_EQ(material->MaterialVisibilityComponent::model, MaterialVisibility::Private);
    EXPECT_EQ(material->textureSettings, MaterialVisibility::Public);
    EXPECT_EQ(material->third, MaterialVisibility::Public);
    EXPECT_EQ(material->scale, glm::vec2(1.0f));
    EXPECT_EQ(material->wrap, glm::bvec2(true, true));

    const auto file = std::dynamic_pointer_cast<FileAsset>(createAsset(descriptorOf(AssetType::File)));
    EXPECT_TRUE(file->text.empty());
}

TEST(AssetClasses, DefaultDescriptorAndToString) {
    const AssetDescriptor descriptor = defaultAssetDescriptor();
    EXPECT_EQ(describeAsset(descriptor), "name [n/a] type [Unknown] uri [] importer "
                                         "[00000000-0000-0000-0000-000000000000] isPrivate [0] ref [n/a]");
    const auto asset =
        createAsset(AssetDescriptor(AssetType::Texture, Uri(), "n/a", {}, true, AssetState::None, "n/a"));
    // The expected text is put together from describeAsset and an empty thumbnail, so this line
    // fixes the frame around them; the wording of a descriptor is fixed by the literal above.
    EXPECT_EQ(asset->toString(), "descriptor [" + describeAsset(asset->descriptor()) + "] thumbnail [" +
                                     ThumbnailImpl().print() + "]");
    EXPECT_NE(asset->toString().find("isPrivate [1]"), std::string::npos);
}

TEST(AssetClasses, CopiesKeepTheDescriptorButNotTheThumbnailAndOwnTheirData) {
    auto mesh = std::dynamic_pointer_cast<MeshAsset>(createAsset(descriptorOf(AssetType::Mesh)));
    auto section = std::make_shared<SubMesh>();
    section->vertices = {{1, 2, 3}};
    ASSERT_TRUE(mesh->addSection(section));
    // Given to the original so that its absence from the copy means something.
    mesh->setThumbnail(ThumbnailImpl(1, 1, {Rgba{1, 1, 1, 1}}));

    const auto copy = std::dynamic_pointer_cast<MeshAsset>(createAssetOfKind(*mesh));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(describeAsset(copy->descriptor()), describeAsset(mesh->descriptor()));
    EXPECT_FALSE(copy->thumbnail().isValid());
    ASSERT_EQ(copy->sections().size(), 1u);
    // Equal counts but different pointers: the copy has its own section object instead of sharing
    // the original's.
    EXPECT_NE(copy->sections()[0], mesh->sections()[0]);
    // Writes through the copy. If the vertices were shared, the original's x would read 9 instead
    // of 1 on the next line.
    dynamic_cast<SubMesh&>(*copy->sections()[0]).vertices[0].x = 9.0f;
    EXPECT_EQ(section->vertices[0].x, 1.0f);

    auto material = std::dynamic_pointer_cast<MaterialAsset>(createAsset(descriptorOf(AssetType::Material)));
    const auto materialCopy = std::dynamic_pointer_cast<MaterialAsset>(createAssetOfKind(*material));
    ASSERT_NE(materialCopy, nullptr);
    // The model asset is reached by pointer as well, so a plain member-wise copy would let both
    // materials edit one set of channels.
    EXPECT_NE(materialCopy->modelAsset(), material->modelAsset());
}

TEST(AssetClasses, OverlaysHaveNoCopyAndAreNeverSaved) {
    const auto overlay = createAsset(descriptorOf(AssetType::CompassGizmo));
    // Code that copies an arbitrary asset has to expect null here, because overlays are not
    // copied.
    EXPECT_EQ(createAssetOfKind(*overlay), nullptr);
    // Overlays answer the largest 32-bit value as their version, while a texture answers 1.
    EXPECT_EQ(overlay->version(), 0xFFFFFFFFu);
    EXPECT_EQ(createAsset(descriptorOf(AssetType::Texture))->version(), 1u);
}

TEST(AssetClasses, MeshRefusesNaNPositionsSinceNeitherTheRasteriserNorTheRayTracerCanDrawThem) {
    auto mesh = std::dynamic_pointer_cast<MeshAsset>(createAsset(descriptorOf(AssetType::Mesh)));
    auto bad = std::make_shared<SubMesh>();
    // One bad coordinate, here y, is enough to have the whole section refused, and the mesh keeps
    // nothing of it.
    bad->vertices = {{0, std::numeric_limits<float>::quiet_NaN(), 0}};
    EXPECT_FALSE(mesh->addSection(bad));
    EXPECT_TRUE(mesh->sections().empty());

    auto triangles = std::make_shared<SubMesh>();
    triangles->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangles->triangles = {{0, 1, 2}};
    auto line = std::make_shared<SubLine>();
    line->vertices = {{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(mesh->addSection(triangles));
    EXPECT_TRUE(mesh->addSection(line));
    // A line section counts as a section and adds its points but no triangles: 3 + 2 = 5 points,
    // one triangle, two sections.
    const AssetInfo expected{{"sections_count", "2"}, {"nb_points", "5"}, {"nb_triangles", "1"}};
    EXPECT_EQ(mesh->info(), expected);
}

TEST(AssetClasses, MeshRepairsANaNNormalWithTheFaceNormalOfTheFirstTriangleThatReachesIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 broken{nan, 0, 0};
    auto section = std::make_shared<SubMesh>();
    // Vertices 0-2 span the xy plane, 0, 2 and 3 the xz plane; 4 lies on a line with 0 and 1.
    section->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {5, 5, 5}};
    // Only x is NaN in the broken normals, yet the whole vector is replaced. Vertex 2 has a finite
    // normal of length 7, which must come through unchanged, so sound normals are not brought to
    // unit length.
    section->normals = {broken, broken, {0, 0, 7}, broken, broken, broken};
    // Triangles are taken in order, and the first one with an area settles a broken vertex. For
    // {0, 1, 2} the edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1). For {3, 2, 0}
    // the edges from vertex 3 are (0, 1, -1) and (0, 0, -1), which give (-1, 0, 0). For {0, 4, 1}
    // the edges (2, 0, 0) and (1, 0, 0) are parallel and give zero, which has no direction.
    section->triangles = {
        {0, 4, 1}, // degenerate: repairs nothing
        {0, 1, 2}, // face normal +z: first regular triangle at 0 and 1
        {3, 2, 0}, // face normal -x at 3; 0 is already repaired, 2 was never broken
        {4, 4, 5}, // degenerate: 4 stays NaN
    };
    auto untouched = std::make_shared<SubMesh>();
    untouched->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    untouched->triangles = {{0, 1, 2}};
    // This section has a NaN texture coordinate and no normals at all: it must be accepted, and no
    // normals may be made up for it.
    untouched->uvs = {{nan, 0}, {0, 0}, {0, 0}};

    MeshAsset mesh(descriptorOf(AssetType::Mesh));
    ASSERT_TRUE(mesh.addSection(section));
    ASSERT_TRUE(mesh.addSection(untouched));

    // Read through the caller's pointer: addSection repairs the section it was given in place, so
    // whoever else holds it sees the new normals.
    const auto& normals = section->normals;
    EXPECT_EQ(normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(normals[1], glm::vec3(0, 0, 1));
    EXPECT_EQ(normals[2], glm::vec3(0, 0, 7));
    EXPECT_NEAR(normals[3].x, -1.0f, 1e-6f);
    EXPECT_NEAR(normals[3].y, 0.0f, 1e-6f);
    EXPECT_NEAR(normals[3].z, 0.0f, 1e-6f);
    // NaN is unequal even to itself, so the check needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(normals[4].x)) << "only degenerate triangles reach it";
    EXPECT_TRUE(std::isnan(normals[5].x));
    EXPECT_TRUE(untouched->normals.empty());
    EXPECT_TRUE(std::isnan(untouched->uvs[0].x)) << "texture coordinates are not examined";
}

TEST(AssetClasses, ObjectDefinitionListsAndRemapsItsDependencies) {
    ObjectDefinitionAsset definition(descriptorOf(AssetType::ObjectDefinition));
    definition.setMesh(uri("m"));
    definition.setMaterials({uri("a"), uri("b")});
    // Materials come first and the mesh last, although the mesh was set first.
    EXPECT_EQ(definition.dependencies(), (std::vector<Uri>{uri("a"), uri("b"), uri("m")}));
    EXPECT_EQ(definition.info(), (AssetInfo{{"nb_materiaux", "2"}}));
    EXPECT_EQ(definition.slotNames(), (std::vector<std::string>{"Slot 1", "Slot 2"}));

    definition.setSlotNames({"seat", "legs"});
    // An address that the map lacks is cleared, not kept: "a" becomes an empty Uri. Its place in
    // the list stays, so "B" is still the second material and the slot names still fit.
    definition.remap({{uri("m"), uri("M")}, {uri("b"), uri("B")}});
    EXPECT_EQ(definition.mesh(), uri("M"));
    EXPECT_EQ(definition.materials(), (std::vector<Uri>{Uri(), uri("B")}));
    EXPECT_EQ(definition.slotNames(), (std::vector<std::string>{"seat", "legs"})) << "a cleared slot keeps its name";
}

TEST(AssetClasses, ObjectDefinitionSlotsAreNamedAgainWheneverTheMaterialCountChanges) {
    const struct {
        const char* name;
        std::vector<Uri> materials;
        std::vector<std::string> slots;
    } cases[] = {
        {"three", {uri("a"), uri("b"), uri("c")}, {"Slot 1", "Slot 2", "Slot 3"}},
        {"same count", {uri("x"), uri("y"), uri("z")}, {"seat", "legs", "back"}},
        {"fewer", {uri("a")}, {"Slot 1"}},
        {"more", {uri("a"), uri("b"), uri("c"), uri("d")}, {"Slot 1", "Slot 2", "Slot 3", "Slot 4"}},
        {"none", {}, {}},
    };
    // One definition goes through all the cases, so each starts from the materials the case before
    // it left behind; changing their order changes what they test.
    ObjectDefinitionAsset definition(descriptorOf(AssetType::ObjectDefinition));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds before "same count" and before "fewer", as both start with three materials. The
        // given names survive the first, which again sets three, and are dropped by the second,
        // where the one slot is "Slot 1" and not "seat".
        if (definition.materials().size() == 3) {
            definition.setSlotNames({"seat", "legs", "back"});
        }
        definition.setMaterials(c.materials);
        EXPECT_EQ(definition.slotNames(), c.slots);
        EXPECT_EQ(definition.materials(), c.materials);
    }
}

TEST(AssetClasses, MaterialDependsOnItsModelsTextures) {
    MaterialAsset material(descriptorOf(AssetType::Material));
    EXPECT_TRUE(material.dependencies().empty());
    auto& realistic = dynamic_cast<RealisticMaterialAsset&>(*material.modelAsset());
    realistic.channels.diffuse.texture = uri("d");
    realistic.channels.bump = uri("b");
    // Channels without a valid address are left out, and the diffuse texture comes before the bump
    // texture.
    EXPECT_EQ(material.dependencies(), (std::vector<Uri>{uri("d"), uri("b")}));

    material.remap({{uri("d"), uri("D")}});
    EXPECT_EQ(realistic.channels.diffuse.texture, uri("D"));
    // As for object definitions, an address missing from the map is cleared.
    EXPECT_FALSE(realistic.channels.bump.isValid());

    // Changes the model asset to one of another class, so the reference to the realistic one must
    // not be used after this line.
    material.setModel(MaterialModel::Water);
    EXPECT_EQ(material.model(), MaterialModel::Water);
    EXPECT_NE(dynamic_cast<WaterMaterialAsset*>(material.modelAsset()), nullptr);
}

TEST(AssetClasses, TextureInfoNamesItsSizeAndFormat) {
    TextureAsset texture(descriptorOf(AssetType::Texture));
    texture.setImage({640, 480}, {}, TextureFormat::BGR24);
    EXPECT_EQ(texture.info(), (AssetInfo{{"size_x", "640"}, {"size_y", "480"}, {"format", "BGR"}}));
    // A format without a name: info() leaves the entry out altogether, and the texture counts as
    // having no alpha channel.
    texture.setImage({1, 1}, {}, TextureFormat{9});
    EXPECT_EQ(texture.info().count("format"), 0u);
    EXPECT_FALSE(texture.hasAlphaChannel());
    texture.setImage({1, 1}, {}, TextureFormat::ARGB32);
    EXPECT_TRUE(texture.hasAlphaChannel());
}

} // namespace
