/*
 * Checks the factory behind "overlay" addresses: which requests it answers, what the assets it
 * makes contain and which it refuses with null. A fixture registers the factory with a provider
 * under the overlay scheme, and most tests send an address through that provider and inspect the
 * typed result. The addresses form a chain: a plain overlay address leads to a definition, which
 * in turn names the materials and the mesh to ask for next. Shared tables list the expected
 * values, and the kind number doubles as the index into the table of kinds. The mapping from
 * material addresses to handle numbers is a free function, tested without the fixture.
 */
#include "asset/AssetProvider.h"
#include "asset/OverlayAssetFactory.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;

Uri overlay(const std::string& path, const std::string& fragment = {}, Uri::Parameters parameters = {}) {
    return Uri("overlay", path, fragment, std::move(parameters));
}

// The definition address an overlay asset of class T keeps; null when the asset is of another class.
template <typename T> const Uri* definitionOf(const BaseAsset& asset) {
    // A cast of the pointer gives null for another class, where a cast of the reference would
    // throw. The address returned lies inside the asset, so it may be used only while the asset is
    // alive.
    const auto* typed = dynamic_cast<const T*>(&asset);
    return typed == nullptr ? nullptr : &typed->definition;
}

// The test framework builds a new fixture object for each test, so no test sees a provider or
// factory used by another.
class OverlayAssetFactoryTest : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so the factory already exists when it is
    // registered here.
    OverlayAssetFactoryTest() { m_provider.registerFactory(OverlayAssetFactory::scheme(), m_factory); }

    // Requests go through the provider, so these tests cover the lookup by scheme as well as the
    // factory's own work.
    std::shared_ptr<BaseAsset> make(const Uri& uri) { return m_provider.create(uri); }

    // A wrong class is recorded as a failure but still returned as null, because the ASSERT macros
    // cannot be used in a function that returns a value. Callers therefore check the result with
    // ASSERT_NE before they follow it.
    template <typename T> std::shared_ptr<T> makeAs(const Uri& uri) {
        auto typed = std::dynamic_pointer_cast<T>(make(uri));
        EXPECT_NE(typed, nullptr) << uri.toString();
        return typed;
    }

    // Held by its own class, next to the provider, so that a test can also call create on the
    // factory directly.
    std::shared_ptr<OverlayAssetFactory> m_factory = std::make_shared<OverlayAssetFactory>();
    AssetProvider m_provider;
};

// Checks the descriptor fields that the generated overlay assets, definitions, materials and
// meshes have in common. The name is left to the caller because it differs from asset to asset.
void expectGeneratedDescriptor(const BaseAsset& asset, const Uri& request, AssetType type) {
    const AssetDescriptor& descriptor = asset.descriptor();
    // The descriptor must carry the address exactly as requested, with its parameters, even where
    // the factory ignores them.
    EXPECT_EQ(descriptor.uri, request);
    EXPECT_EQ(descriptor.type, type) << request.toString();
    // These assets come from code and not from an import, so no importer is named.
    EXPECT_TRUE(descriptor.importer.isNull());
    EXPECT_FALSE(descriptor.isPrivate);
    EXPECT_EQ(descriptor.state, AssetDescriptor::State::None);
    EXPECT_EQ(descriptor.ref, "n/a");
}

// One row for each overlay kind. The position of a row is its kind number, so rows must stay in
// the order that overlayUri uses.
struct OverlayCase {
    std::string path;
    AssetType type;
    std::string name;
    // Instances of definitionOf share one signature whatever their class, so a plain function
    // pointer lets one loop check ten different asset classes.
    const Uri* (*definition)(const BaseAsset&);
};

// The table is built on the first call and then shared, so the reference returned stays valid
// until the program ends.
const std::vector<OverlayCase>& overlayCases() {
    static const std::vector<OverlayCase> cases{
        {"gizmo", AssetType::Gizmo, "Gizmo", &definitionOf<GizmoOverlayAsset>},
        {"highlightGizmo", AssetType::HighlightGizmo, "HighlightGizmo", &definitionOf<HighlightGizmoOverlayAsset>},
        {"safeframe", AssetType::SafeFrame, "SafeFrame", &definitionOf<SafeFrameOverlayAsset>},
        {"boundingBox", AssetType::BoundingBox, "BoundingBox", &definitionOf<BoundingBoxOverlayAsset>},
        {"spotLightGizmo", AssetType::SpotLightGizmo, "SpotLightGizmo", &definitionOf<SpotLightGizmoOverlayAsset>},
        {"compassGizmo", AssetType::CompassGizmo, "CompassGizmo", &definitionOf<CompassGizmoOverlayAsset>},
        {"cameraGizmo", AssetType::CameraGizmo, "CameraGizmo", &definitionOf<CameraGizmoOverlayAsset>},
        {"cameraTargetGizmo", AssetType::CameraTargetGizmo, "CameraTargetGizmo",
         &definitionOf<CameraTargetGizmoOverlayAsset>},
        {"targetGizmo", AssetType::TargetGizmo, "TargetGizmo", &definitionOf<TargetGizmoOverlayAsset>},
        {"gridGizmo", AssetType::GridGizmo, "GridGizmo", &definitionOf<GridGizmoOverlayAsset>},
    };
    return cases;
}

TEST_F(OverlayAssetFactoryTest, OverlayUriNamesTheTenKindsInOrder) {
    for (std::uint32_t kind = 0; kind < overlayCases().size(); ++kind) {
        EXPECT_EQ(overlayUri(kind).toString(), "overlay://" + overlayCases()[kind].path);
    }
    // Ten kinds are numbered 0 to 9, so 10 is the first number out of range. The largest 32-bit
    // value catches a range check that adds to the number and wraps around to a small one.
    for (const std::uint32_t outside : {10u, 11u, 0xFFFFFFFFu}) {
        const Uri uri = overlayUri(outside);
        EXPECT_FALSE(uri.isValid());
        EXPECT_TRUE(uri.toString().empty());
        EXPECT_TRUE(uri.path().empty());
    }
}

TEST_F(OverlayAssetFactoryTest, EachKindMakesItsOverlayAssetPointingAtItsDefinition) {
    for (std::uint32_t kind = 0; kind < overlayCases().size(); ++kind) {
        const OverlayCase& expected = overlayCases()[kind];
        // Names the overlay in any failure below, since the line number alone is the same for all
        // ten passes.
        SCOPED_TRACE(expected.path);
        // The address comes from overlayUri and not from the table, which ties the kind numbers to
        // what the factory really makes.
        const Uri request = overlayUri(kind);
        const std::shared_ptr<BaseAsset> asset = make(request);
        ASSERT_NE(asset, nullptr);
        expectGeneratedDescriptor(*asset, request, expected.type);
        EXPECT_EQ(asset->descriptor().name, expected.name);
        // The descriptor type alone would not show that an object of the wrong class was built.
        // This lookup gives null in that case.
        const Uri* definition = expected.definition(*asset);
        ASSERT_NE(definition, nullptr) << "not the overlay class of its kind";
        EXPECT_EQ(definition->toString(), "overlay://" + expected.path + "#definition");
    }
}

TEST_F(OverlayAssetFactoryTest, ParametersOfAnOverlayAddressChangeNothingButItsAddress) {
    const Uri request = overlay("gizmo", {}, {{"axis", "x"}});
    const std::shared_ptr<BaseAsset> asset = make(request);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->descriptor().uri, request);
    const Uri* definition = definitionOf<GizmoOverlayAsset>(*asset);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->toString(), "overlay://gizmo#definition");
}

TEST_F(OverlayAssetFactoryTest, AddressesOutsideTheGizmosGiveNothing) {
    // Paths and fragments are matched exactly, including case, so "Gizmo" and the fragment "Mesh"
    // are refused, as is "gizmos". The highlight has a definition and a material but no mesh. A
    // gizmo material needs a parameter that names one of its handles, so neither a missing one nor
    // axis=w gives anything.
    const std::vector<Uri> refused{
        overlay("Gizmo"),
        overlay("gizmos", "mesh"),
        overlay("highlightGizmo", "mesh"),
        overlay("gizmo", "Mesh"),
        overlay("gizmo", "thumbnail"),
        overlay("gizmo", "material"),
        overlay("gizmo", "material", {{"axis", "w"}}),
        overlay(""),
        Uri(),
    };
    // The factory is called directly, so the null is known to be its own answer and not the
    // provider's. The pointer is declared outside the macro so that the result can be checked
    // afterwards.
    for (const Uri& uri : refused) {
        std::shared_ptr<BaseAsset> asset;
        EXPECT_NO_THROW(asset = m_factory->create(uri)) << uri.toString();
        EXPECT_EQ(asset, nullptr) << uri.toString();
    }
}

// Slots and materials are parallel lists: the material at position i paints the slot at position
// i. An empty mesh text stands for a definition without a mesh.
struct DefinitionCase {
    std::string path;
    std::string name;
    std::vector<std::string> slots;
    std::vector<std::string> materials;
    std::string mesh;
};

TEST_F(OverlayAssetFactoryTest, DefinitionsNameTheirSlotsMaterialsAndMesh) {
    // Definition names do not simply follow the path: "spotLightGizmo" gives "LightGizmo" and
    // "highlightGizmo" gives "Highlight". A material used by two slots is listed twice, as for the
    // third and fifth slots of the compass, because the list has one entry per slot.
    const DefinitionCase cases[] = {
        {"gizmo",
         "Gizmo",
         {"X axis", "Y axis", "Z axis", "Center", "YZ Plane", "XZ Plane", "XY Plane", "Y Arc", "Y Scale"},
         {"overlay://gizmo#material?axis=x", "overlay://gizmo#material?axis=y", "overlay://gizmo#material?axis=z",
          "overlay://gizmo#material?center=", "overlay://gizmo#material?plane=yz",
          "overlay://gizmo#material?plane=xz", "overlay://gizmo#material?plane=xy", "overlay://gizmo#material?arc=y",
          "overlay://gizmo#material?scale=y"},
         "overlay://gizmo#mesh"},
        {"highlightGizmo", "Highlight", {"Highlight"}, {"overlay://highlightGizmo#material"}, ""},
        {"safeframe", "SafeFrame", {"Frame"}, {"overlay://safeframe#material"}, "overlay://safeframe#mesh"},
        {"boundingBox", "BoundingBox", {"Lines"}, {"overlay://boundingBox#material"}, "overlay://boundingBox#mesh"},
        {"spotLightGizmo",
         "LightGizmo",
         {"Lines"},
         {"overlay://spotLightGizmo#material"},
         "overlay://spotLightGizmo#mesh"},
        {"compassGizmo",
         "CompassGizmo",
         {"North", "North Shadow", "Side", "Side hadow", "Circle"},
         {"overlay://compassGizmo#material?primary=standard", "overlay://compassGizmo#material?primary=alternative",
          "overlay://compassGizmo#material?secondary=standard",
          "overlay://compassGizmo#material?secondary=alternative",
          "overlay://compassGizmo#material?secondary=standard"},
         "overlay://compassGizmo#mesh"},
        {"cameraGizmo",
         "CameraGizmo",
         {"Lines", "Position"},
         {"overlay://cameraGizmo#material", "overlay://cameraGizmo#material"},
         "overlay://cameraGizmo#mesh"},
        {"cameraTargetGizmo",
         "CameraTargetGizmo",
         {"Target", "Lock"},
         {"overlay://cameraTargetGizmo#material?cameraTarget=", "overlay://cameraTargetGizmo#material?cameraLock="},
         "overlay://cameraTargetGizmo#mesh"},
        {"targetGizmo",
         "TargetGizmo",
         {"Target", "Lock"},
         {"overlay://targetGizmo#material?target=", "overlay://targetGizmo#material?lock="},
         "overlay://targetGizmo#mesh"},
        {"gridGizmo",
         "GridGizmo",
         {"Main lines", "Secondary lines"},
         {"overlay://gridGizmo#material?primary=", "overlay://gridGizmo#material?secondary="},
         "overlay://gridGizmo#mesh"},
    };
    for (const DefinitionCase& expected : cases) {
        SCOPED_TRACE(expected.path);
        const Uri request = overlay(expected.path, "definition");
        const auto definition = makeAs<ObjectDefinitionAsset>(request);
        ASSERT_NE(definition, nullptr);
        expectGeneratedDescriptor(*definition, request, AssetType::ObjectDefinition);
        EXPECT_EQ(definition->descriptor().name, expected.name);
        EXPECT_EQ(definition->slotNames(), expected.slots);
        // The addresses are compared as text, in order, so a failure prints them in readable form.
        std::vector<std::string> materials;
        for (const Uri& material : definition->materials()) {
            materials.push_back(material.toString());
        }
        EXPECT_EQ(materials, expected.materials);
        // An invalid address turns into empty text, so the highlight row, which has no mesh, goes
        // through the same check.
        EXPECT_EQ(definition->mesh().toString(), expected.mesh);
    }
}

// Every address a definition names is one the factory makes, with the descriptor of its request.
TEST_F(OverlayAssetFactoryTest, EverythingADefinitionNamesCanBeMade) {
    // Follows the links as a user of the assets would: kind number to path, path to definition,
    // then definition to materials and mesh. A misspelt address inside a definition would pass a
    // check of its text but fail here.
    for (std::uint32_t kind = 0; kind < kOverlayKindCount; ++kind) {
        const auto definition = makeAs<ObjectDefinitionAsset>(overlay(overlayUri(kind).path(), "definition"));
        ASSERT_NE(definition, nullptr);
        for (const Uri& material : definition->materials()) {
            const auto asset = makeAs<MaterialAsset>(material);
            ASSERT_NE(asset, nullptr);
            expectGeneratedDescriptor(*asset, material, AssetType::Material);
            EXPECT_EQ(asset->model(), MaterialModel::Overlay);
        }
        // The highlight definition names no mesh, so there is nothing to make for it.
        if (definition->mesh().isValid()) {
            const auto mesh = makeAs<MeshAsset>(definition->mesh());
            ASSERT_NE(mesh, nullptr);
            expectGeneratedDescriptor(*mesh, definition->mesh(), AssetType::Mesh);
            // Materials are assigned by section position, so the counts must agree. The gizmo has
            // nine materials and needs nine sections, the compass five of each.
            EXPECT_EQ(mesh->sections().size(), definition->materials().size()) << definition->mesh().toString();
        }
    }
}

// Nothing made for one request is handed out again for the next, so a caller that changes its mesh
// does not change the mesh of another.
TEST_F(OverlayAssetFactoryTest, EachCallMakesANewEqualAsset) {
    const Uri request = overlay("compassGizmo", "mesh");
    const auto first = makeAs<MeshAsset>(request);
    const auto second = makeAs<MeshAsset>(request);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // This compares pointers, not contents: two equal meshes must still be two objects.
    EXPECT_NE(first, second);
    ASSERT_EQ(first->sections().size(), second->sections().size());
    // The sections must be separate too, or two distinct meshes would still share their geometry.
    EXPECT_NE(first->sections()[0], second->sections()[0]);
    // A mesh holds its sections by their base class, so the cast is needed to reach the vertices
    // and triangles.
    const auto* a = dynamic_cast<const SubMesh*>(first->sections()[0].get());
    const auto* b = dynamic_cast<const SubMesh*>(second->sections()[0].get());
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->vertices, b->vertices);
    EXPECT_EQ(a->triangles, b->triangles);
}

// An empty handle means that the address belongs to no handle, which differs from any number, zero
// included.
struct HandleCase {
    Uri uri;
    std::optional<std::uint32_t> handle;
};

TEST(GizmoHandle, FollowsTheFirstKeyOfTheAddressThatNamesAHandle) {
    // The first key present decides, even when its value is unknown: axis=q with scale=y gives no
    // handle, not 4. For "center", "cameraTarget" and "target" only the presence of the key
    // counts, so target=7 still gives 12. The camera gizmo has a single handle, 10, whatever its
    // parameters. The fragment must be "material", since the same axis on a mesh or definition
    // address gives nothing.
    const HandleCase cases[] = {
        {overlay("gizmo", "material", {{"axis", "x"}}), 1},
        {overlay("gizmo", "material", {{"axis", "y"}}), 2},
        {overlay("gizmo", "material", {{"axis", "z"}}), 3},
        {overlay("gizmo", "material", {{"scale", "y"}}), 4},
        {overlay("gizmo", "material", {{"plane", "yz"}}), 5},
        {overlay("gizmo", "material", {{"plane", "xz"}}), 6},
        {overlay("gizmo", "material", {{"plane", "xy"}}), 7},
        {overlay("gizmo", "material", {{"center", ""}}), 8},
        {overlay("gizmo", "material", {{"center", "anything"}}), 8},
        {overlay("gizmo", "material", {{"arc", "y"}}), 9},
        // "axis" is looked at first, then "scale", "plane", "center" and "arc".
        {overlay("gizmo", "material", {{"axis", "x"}, {"scale", "y"}}), 1},
        {overlay("gizmo", "material", {{"axis", "q"}, {"scale", "y"}}), std::nullopt},
        {overlay("gizmo", "material", {{"scale", "x"}, {"plane", "xy"}}), std::nullopt},
        {overlay("gizmo", "material", {{"plane", "yx"}, {"center", ""}}), std::nullopt},
        {overlay("gizmo", "material", {{"center", ""}, {"arc", "x"}}), 8},
        {overlay("gizmo", "material", {{"arc", "x"}}), std::nullopt},
        {overlay("gizmo", "material", {{"axis", "X"}}), std::nullopt},
        {overlay("gizmo", "material"), std::nullopt},
        {overlay("gizmo", "mesh", {{"axis", "x"}}), std::nullopt},
        {overlay("gizmo", "definition", {{"axis", "x"}}), std::nullopt},
        {overlay("cameraGizmo", "material"), 10},
        {overlay("cameraGizmo", "material", {{"x", "1"}}), 10},
        {overlay("cameraGizmo", "mesh"), std::nullopt},
        {overlay("cameraTargetGizmo", "material", {{"cameraTarget", ""}}), 11},
        {overlay("cameraTargetGizmo", "material", {{"cameraLock", ""}}), std::nullopt},
        {overlay("targetGizmo", "material", {{"target", ""}}), 12},
        {overlay("targetGizmo", "material", {{"target", "7"}}), 12},
        {overlay("targetGizmo", "material", {{"lock", ""}}), std::nullopt},
        {overlay("targetGizmo", "material", {{"cameraTarget", ""}}), std::nullopt},
        {overlay("gridGizmo", "material", {{"primary", ""}}), std::nullopt},
        {overlay("compassGizmo", "material", {{"primary", "standard"}}), std::nullopt},
        {overlay("Gizmo", "material", {{"axis", "x"}}), std::nullopt},
        {Uri(), std::nullopt},
    };
    for (const HandleCase& testCase : cases) {
        EXPECT_EQ(gizmoHandle(testCase.uri), testCase.handle) << testCase.uri.toString();
    }
}

struct MaterialCase {
    Uri uri;
    std::string name;
    glm::vec3 color;
    glm::vec3 transparency;
    // Whether all three sections are private, or kept as a new material has them.
    bool privateSections;
};

// Turns a channel from 0 to 255 into one from 0 to 1, so 232 becomes about 0.91. Colours are
// compared exactly below, so this division must round to the same float as the one in the
// material.
constexpr float byte(int value) { return static_cast<float>(value) / 255.0f; }
constexpr glm::vec3 grey(float value) { return {value, value, value}; }

TEST_F(OverlayAssetFactoryTest, MaterialsPaintEachSlotInItsColours) {
    // The default colour and transparency are expected where an address selects no colour, as for
    // a target gizmo material with neither "target" nor "lock".
    const glm::vec3 defaultColor = grey(0.7f);
    const glm::vec3 defaultTransparency = grey(0.0f);
    const glm::vec3 handleTransparency = grey(0.55f);
    // Rows with two keys fix which one wins: the grid's "primary" beats "secondary", giving
    // 100/255 and not 200/255. Unlike the gizmo, the compass, grid and target kinds still make a
    // material when no key fits, in the default colours. The bounding box uses its colour as its
    // transparency too.
    const MaterialCase cases[] = {
        {overlay("gizmo", "material", {{"axis", "x"}}), "Gizmo X Axis", {0.9f, 0.0f, 0.2f}, handleTransparency, true},
        {overlay("gizmo", "material", {{"axis", "y"}}), "Gizmo Y Axis", {0.0f, 0.9f, 0.2f}, handleTransparency, true},
        {overlay("gizmo", "material", {{"axis", "z"}}), "Gizmo Z Axis", {0.0f, 0.2f, 0.9f}, handleTransparency, true},
        {overlay("gizmo", "material", {{"scale", "y"}}), "Gizmo Y Scale", {0.9f, 0.2f, 0.0f}, handleTransparency, true},
        {overlay("gizmo", "material", {{"plane", "yz"}}), "Gizmo YZ Plane", {0.1f, 0.7f, 0.7f}, handleTransparency,
         true},
        {overlay("gizmo", "material", {{"plane", "xz"}}), "Gizmo XZ Plane", {0.7f, 0.1f, 0.7f}, handleTransparency,
         true},
        {overlay("gizmo", "material", {{"plane", "xy"}}), "Gizmo XY Plane", {0.7f, 0.7f, 0.1f}, handleTransparency,
         true},
        {overlay("gizmo", "material", {{"center", ""}}), "Gizmo Center", grey(0.9f), handleTransparency, true},
        {overlay("gizmo", "material", {{"arc", "y"}}), "Gizmo Y Arc", {0.0f, 0.9f, 0.2f}, handleTransparency, true},
        {overlay("gizmo", "material", {{"axis", "x"}, {"scale", "y"}}), "Gizmo X Axis", {0.9f, 0.0f, 0.2f},
         handleTransparency, true},
        {overlay("highlightGizmo", "material", {{"axis", "x"}}), "Highlight", {0.9f, 0.2f, 0.0f}, handleTransparency,
         true},
        {overlay("safeframe", "material"), "SafeFrame", grey(0.0f), handleTransparency, true},
        {overlay("boundingBox", "material"), "BoundingBox", {0.9f, 0.2f, 0.0f}, {0.9f, 0.2f, 0.0f}, false},
        {overlay("spotLightGizmo", "material"), "LightGizmo", {1.0f, byte(232), byte(124)}, defaultTransparency, true},
        {overlay("cameraGizmo", "material", {{"whatever", "1"}}), "CameraGizmo", {byte(200), byte(50), byte(50)},
         grey(0.3f), true},
        {overlay("cameraTargetGizmo", "material", {{"cameraTarget", ""}}), "CameraTargetGizmo",
         {byte(240), byte(50), byte(50)}, grey(0.3f), true},
        {overlay("cameraTargetGizmo", "material", {{"cameraLock", ""}}), "CameraTargetGizmo", grey(byte(50)),
         grey(1.0f), true},
        {overlay("cameraTargetGizmo", "material"), "CameraTargetGizmo", defaultColor, defaultTransparency, true},
        {overlay("targetGizmo", "material", {{"target", ""}}), "TargetGizmo", {1.0f, byte(232), byte(124)},
         grey(0.3f), true},
        {overlay("targetGizmo", "material", {{"lock", "x"}}), "TargetGizmo", grey(byte(50)), grey(1.0f), true},
        {overlay("targetGizmo", "material", {{"other", ""}}), "TargetGizmo", defaultColor, defaultTransparency, true},
        {overlay("gridGizmo", "material", {{"primary", ""}, {"secondary", ""}}), "GridGizmo", grey(byte(100)),
         grey(byte(100)), true},
        {overlay("gridGizmo", "material", {{"secondary", ""}}), "GridGizmo", grey(byte(200)), grey(byte(200)), true},
        {overlay("gridGizmo", "material"), "GridGizmo", defaultColor, defaultTransparency, true},
        {overlay("compassGizmo", "material", {{"primary", "standard"}}), "CompassGizmo", {0.8f, 0.2f, 0.2f},
         grey(0.3f), false},
        {overlay("compassGizmo", "material", {{"primary", "alternative"}}), "CompassGizmo", {0.6f, 0.15f, 0.15f},
         grey(0.3f), false},
        {overlay("compassGizmo", "material", {{"secondary", "standard"}}), "CompassGizmo", grey(0.9f), grey(0.3f),
         false},
        {overlay("compassGizmo", "material", {{"secondary", "alternative"}}), "CompassGizmo", grey(0.7f),
         grey(0.3f), false},
        // "primary" is present, so "secondary" is not looked at.
        {overlay("compassGizmo", "material", {{"primary", "other"}, {"secondary", "standard"}}), "CompassGizmo",
         defaultColor, defaultTransparency, false},
        {overlay("compassGizmo", "material"), "CompassGizmo", defaultColor, defaultTransparency, false},
    };
    for (const MaterialCase& expected : cases) {
        SCOPED_TRACE(expected.uri.toString());
        const auto material = makeAs<MaterialAsset>(expected.uri);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->descriptor().name, expected.name);
        EXPECT_EQ(material->descriptor().uri, expected.uri);
        // The model kind is asserted first, so the cast below fails only if the model object does
        // not match the kind that the material reports.
        ASSERT_EQ(material->model(), MaterialModel::Overlay);
        const auto* model = dynamic_cast<const OverlayMaterialAsset*>(material->modelAsset());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->channels.color, expected.color);
        EXPECT_EQ(model->channels.transparency, expected.transparency);
        // The reference to the base part limits the comparison below to the three visibility
        // sections and leaves out the rest of the material.
        const MaterialVisibilityComponent& sections = *material;
        // The first section is private in both cases. Only the second and third tell a fully
        // private material from one that keeps the initial settings, as the bounding box and
        // compass do.
        const MaterialVisibilityComponent expectedSections =
            expected.privateSections
                ? MaterialVisibilityComponent{MaterialVisibility::Private, MaterialVisibility::Private,
                                              MaterialVisibility::Private}
                : MaterialVisibilityComponent{MaterialVisibility::Private, MaterialVisibility::Public,
                                              MaterialVisibility::Public};
        EXPECT_EQ(sections, expectedSections);
    }
}

} // namespace
