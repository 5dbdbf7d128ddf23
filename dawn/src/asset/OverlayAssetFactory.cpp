/*
 * Builds overlay assets from their addresses, driven by one static table with a row for each gizmo
 * path. A request is matched to its row by path, and the fragment then picks which builder of that
 * row runs. The assets refer to each other by address only: the overlay names its definition, and
 * the definition names its mesh, if it has one, and a material per slot. A slot's parameters
 * travel inside the material address, where the material builder can choose colours by them. Apart
 * from constant tables, nothing is shared between calls.
 */
#include "asset/OverlayAssetFactory.h"

#include "asset/GizmoMeshes.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/OverlayAsset.h"

#include <glm/vec3.hpp>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

// These fragments are written into addresses by makeOverlayAsset and makeDefinition and compared
// again by create and gizmoHandle, so both sides have to use the same constants.
constexpr std::string_view kDefinitionFragment = "definition";
constexpr std::string_view kMaterialFragment = "material";
constexpr std::string_view kMeshFragment = "mesh";

using Builder = std::shared_ptr<BaseAsset> (*)(const Uri& request);

// One slot of a gizmo's object definition: its name and the parameters of its material address.
struct Slot {
    const char* name;
    // Copied into the material's address, where it tells the slots of one gizmo apart. Slots with
    // equal parameters, such as the two of cameraGizmo, therefore share one material address.
    Uri::Parameters parameters;
};

// Everything the factory makes for one gizmo path.
struct OverlayKind {
    // Compared with the whole path of a request; findKind takes the first match, so a path must
    // occur once in the table.
    std::string_view path;
    // The overlay asset's name; the definition's name.
    std::string_view name;
    std::string_view definitionName;
    // Called without a null test, as is the material builder below; of the three builders, the
    // mesh alone may be null.
    Builder overlay;
    Builder material;
    // Empty for the highlight, which has no mesh.
    Builder mesh;
    // The order here becomes the order of both the definition's materials and its slot names.
    std::vector<Slot> slots;
};

// Copies the views into strings, so the address does not depend on their storage. An empty
// fragment gives the address of the overlay asset itself.
Uri overlayAddress(std::string_view path, std::string_view fragment, Uri::Parameters parameters = {}) {
    return Uri(std::string(kOverlayScheme), std::string(path), std::string(fragment), std::move(parameters));
}

// ---- Overlay assets ------------------------------------------------------------------------------

template <typename Overlay> std::shared_ptr<BaseAsset> makeOverlayAsset(const Uri& request) {
    // The cast result is used untested, so Overlay::kind has to be the asset type for which
    // createAsset returns an Overlay.
    auto overlay = std::dynamic_pointer_cast<Overlay>(createAsset(generatedAssetDescriptor(Overlay::kind, request)));
    // Stores just an address; the definition is made by a separate create call for the same path
    // with the fragment "definition".
    overlay->definition = overlayAddress(request.path(), kDefinitionFragment);
    return overlay;
}

// ---- Materials -----------------------------------------------------------------------------------

constexpr float byte(int value) { return static_cast<float>(value) / 255.0f; }
constexpr glm::vec3 grey(float value) { return {value, value, value}; }

// The colours of an overlay material; a colour left empty keeps the overlay model's default.
struct Look {
    std::optional<glm::vec3> color;
    std::optional<glm::vec3> transparency;
};

// Whether the material editor may show the material's sections: the bounding box's and the
// compass's materials keep the visibility of a new material, the others are wholly private.
enum class Sections { Private, Kept };

// Common end of all material builders: makes a material for the requested address, switches it to
// the overlay model, applies the colours that the look holds, then sets the name and the
// visibility.
std::shared_ptr<BaseAsset> overlayMaterial(const Uri& request, const Look& look, const std::string& name,
                                           Sections sections = Sections::Private) {
    auto material =
        std::dynamic_pointer_cast<MaterialAsset>(createAsset(generatedAssetDescriptor(AssetType::Material, request)));
    // Has to come before modelAsset is read, because the cast below expects the asset of the
    // overlay model.
    material->setModel(MaterialModel::Overlay);
    auto* model = dynamic_cast<OverlayMaterialAsset*>(material->modelAsset());
    if (look.color) {
        model->channels.color = *look.color;
    }
    if (look.transparency) {
        model->channels.transparency = *look.transparency;
    }
    material->setName(name);
    if (sections == Sections::Private) {
        // Assigning through the component base replaces its three visibilities together and leaves
        // the rest of the material alone.
        static_cast<MaterialVisibilityComponent&>(*material) = {
            MaterialVisibility::Private, MaterialVisibility::Private, MaterialVisibility::Private};
    }
    return material;
}

// Tests for the key alone, since several slots use keys with an empty value, such as "center" or
// "cameraLock".
bool has(const Uri& uri, const std::string& key) { return uri.parameters().contains(key); }

// Reduces the address to a handle number with gizmoHandle and looks up colour and name by it; an
// address that names no handle gives null.
std::shared_ptr<BaseAsset> transformMaterial(const Uri& request) {
    struct Handle {
        glm::vec3 color;
        const char* name;
    };
    // Indexed by handle number minus one, so the rows must stay in the order of the numbers that
    // gizmoHandle returns. The slots in overlayKinds may be ordered differently, because they are
    // matched by parameters and not by position.
    static const std::array<Handle, 9> handles{{
        {{0.9f, 0.0f, 0.2f}, "Gizmo X Axis"},
        {{0.0f, 0.9f, 0.2f}, "Gizmo Y Axis"},
        {{0.0f, 0.2f, 0.9f}, "Gizmo Z Axis"},
        {{0.9f, 0.2f, 0.0f}, "Gizmo Y Scale"},
        {{0.1f, 0.7f, 0.7f}, "Gizmo YZ Plane"},
        {{0.7f, 0.1f, 0.7f}, "Gizmo XZ Plane"},
        {{0.7f, 0.7f, 0.1f}, "Gizmo XY Plane"},
        {{0.9f, 0.9f, 0.9f}, "Gizmo Center"},
        {{0.0f, 0.9f, 0.2f}, "Gizmo Y Arc"},
    }};
    const std::optional<std::uint32_t> handle = gizmoHandle(request);
    if (!handle || *handle < 1 || *handle > handles.size()) {
        return nullptr;
    }
    // For example plane=xz is handle 6, which reads handles[5], "Gizmo XZ Plane".
    const Handle& chosen = handles[*handle - 1];
    return overlayMaterial(request, {chosen.color, grey(0.55f)}, chosen.name);
}

std::shared_ptr<BaseAsset> highlightMaterial(const Uri& request) {
    return overlayMaterial(request, {glm::vec3{0.9f, 0.2f, 0.0f}, grey(0.55f)}, "Highlight");
}

std::shared_ptr<BaseAsset> safeFrameMaterial(const Uri& request) {
    return overlayMaterial(request, {grey(0.0f), grey(0.55f)}, "SafeFrame");
}

std::shared_ptr<BaseAsset> boundingBoxMaterial(const Uri& request) {
    const glm::vec3 orange{0.9f, 0.2f, 0.0f};
    return overlayMaterial(request, {orange, orange}, "BoundingBox", Sections::Kept);
}

std::shared_ptr<BaseAsset> spotLightMaterial(const Uri& request) {
    // The bytes become fractions of one: 232 gives about 0.91 and 124 about 0.49. The transparency
    // is left empty, so the model's default stays.
    return overlayMaterial(request, {glm::vec3{1.0f, byte(232), byte(124)}, std::nullopt}, "LightGizmo");
}

std::shared_ptr<BaseAsset> cameraMaterial(const Uri& request) {
    return overlayMaterial(request, {glm::vec3{byte(200), byte(50), byte(50)}, grey(0.3f)}, "CameraGizmo");
}

// The target and lock materials of the camera's target ("cameraTarget", "cameraLock") and of a
// light's target ("target", "lock").
Look targetLook(const Uri& request, const std::string& targetKey, const std::string& lockKey,
                const glm::vec3& targetColor) {
    // The target key is tested first, so it wins when an address holds both keys; the values are
    // not read.
    if (has(request, targetKey)) {
        return {targetColor, grey(0.3f)};
    }
    if (has(request, lockKey)) {
        return {grey(byte(50)), grey(1.0f)};
    }
    // With neither key both colours stay empty, and the material keeps the defaults of the overlay
    // model.
    return {};
}

std::shared_ptr<BaseAsset> cameraTargetMaterial(const Uri& request) {
    const glm::vec3 red{byte(240), byte(50), byte(50)};
    return overlayMaterial(request, targetLook(request, "cameraTarget", "cameraLock", red), "CameraTargetGizmo");
}

std::shared_ptr<BaseAsset> targetMaterial(const Uri& request) {
    const glm::vec3 yellow{1.0f, byte(232), byte(124)};
    return overlayMaterial(request, targetLook(request, "target", "lock", yellow), "TargetGizmo");
}

std::shared_ptr<BaseAsset> gridMaterial(const Uri& request) {
    Look look;
    // Presence of the key is enough here. "primary" gives 100/255, about 0.39, and "secondary"
    // 200/255, about 0.78; an address with neither keeps the default colours.
    if (has(request, "primary")) {
        look = {grey(byte(100)), grey(byte(100))};
    } else if (has(request, "secondary")) {
        look = {grey(byte(200)), grey(byte(200))};
    }
    return overlayMaterial(request, look, "GridGizmo");
}

// The first of the keys "primary" and "secondary" that the address holds decides, by its value.
std::shared_ptr<BaseAsset> compassMaterial(const Uri& request) {
    Look look;
    // Writes to look only for the two known values; with another value the look stays empty and
    // the model's defaults apply.
    const auto pick = [&look](const std::string& value, const glm::vec3& standard, const glm::vec3& alternative) {
        if (value == "standard") {
            look = {standard, grey(0.3f)};
        } else if (value == "alternative") {
            look = {alternative, grey(0.3f)};
        }
    };
    // An address holding "primary" never reaches "secondary", even if the value of "primary" is
    // unknown. For example secondary=alternative alone gives the colour grey 0.7 with transparency
    // 0.3.
    if (has(request, "primary")) {
        pick(request.parameters().at("primary"), {0.8f, 0.2f, 0.2f}, {0.6f, 0.15f, 0.15f});
    } else if (has(request, "secondary")) {
        pick(request.parameters().at("secondary"), grey(0.9f), grey(0.7f));
    }
    return overlayMaterial(request, look, "CompassGizmo", Sections::Kept);
}

// ---- Meshes --------------------------------------------------------------------------------------

template <std::shared_ptr<MeshAsset> (*Make)(const Uri&)> std::shared_ptr<BaseAsset> mesh(const Uri& request) {
    // Wraps a mesh maker so that it fits Builder: the returned pointer converts to the base type,
    // whereas a pointer to a function returning MeshAsset would not convert to a Builder.
    return Make(request);
}

// ---- The ten gizmos ------------------------------------------------------------------------------

const std::array<OverlayKind, kOverlayKindCount>& overlayKinds() {
    // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
    // The row index is the kind number that overlayUri takes, so moving a row changes what that
    // number means. The number of rows has to equal kOverlayKindCount: with fewer rows the
    // remaining entries would have an empty path and null builders.
    static const std::array<OverlayKind, kOverlayKindCount> kinds{{
        {"gizmo",
         "Gizmo",
         "Gizmo",
         &makeOverlayAsset<GizmoOverlayAsset>,
         &transformMaterial,
         &mesh<&gizmo::transformMesh>,
         {{"X axis", {{"axis", "x"}}},
          {"Y axis", {{"axis", "y"}}},
          {"Z axis", {{"axis", "z"}}},
          {"Center", {{"center", ""}}},
          {"YZ Plane", {{"plane", "yz"}}},
          {"XZ Plane", {{"plane", "xz"}}},
          {"XY Plane", {{"plane", "xy"}}},
          {"Y Arc", {{"arc", "y"}}},
          {"Y Scale", {{"scale", "y"}}}}},
        {"highlightGizmo",
         "HighlightGizmo",
         "Highlight",
         &makeOverlayAsset<HighlightGizmoOverlayAsset>,
         &highlightMaterial,
         nullptr,
         {{"Highlight", {}}}},
        {"safeframe",
         "SafeFrame",
         "SafeFrame",
         &makeOverlayAsset<SafeFrameOverlayAsset>,
         &safeFrameMaterial,
         &mesh<&gizmo::safeFrameMesh>,
         {{"Frame", {}}}},
        {"boundingBox",
         "BoundingBox",
         "BoundingBox",
         &makeOverlayAsset<BoundingBoxOverlayAsset>,
         &boundingBoxMaterial,
         &mesh<&gizmo::boundingBoxMesh>,
         {{"Lines", {}}}},
        {"spotLightGizmo",
         "SpotLightGizmo",
         "LightGizmo",
         &makeOverlayAsset<SpotLightGizmoOverlayAsset>,
         &spotLightMaterial,
         &mesh<&gizmo::spotLightMesh>,
         {{"Lines", {}}}},
        {"compassGizmo",
         "CompassGizmo",
         "CompassGizmo",
         &makeOverlayAsset<CompassGizmoOverlayAsset>,
         &compassMaterial,
         &mesh<&gizmo::compassMesh>,
         {{"North", {{"primary", "standard"}}},
          {"North Shadow", {{"primary", "alternative"}}},
          {"Side", {{"secondary", "standard"}}},
          {"Side hadow", {{"secondary", "alternative"}}},
          {"Circle", {{"secondary", "standard"}}}}},
        {"cameraGizmo",
         "CameraGizmo",
         "CameraGizmo",
         &makeOverlayAsset<CameraGizmoOverlayAsset>,
         &cameraMaterial,
         &mesh<&gizmo::cameraMesh>,
         {{"Lines", {}}, {"Position", {}}}},
        {"cameraTargetGizmo",
         "CameraTargetGizmo",
         "CameraTargetGizmo",
         &makeOverlayAsset<CameraTargetGizmoOverlayAsset>,
         &cameraTargetMaterial,
         &mesh<&gizmo::cameraTargetMesh>,
         {{"Target", {{"cameraTarget", ""}}}, {"Lock", {{"cameraLock", ""}}}}},
        {"targetGizmo",
         "TargetGizmo",
         "TargetGizmo",
         &makeOverlayAsset<TargetGizmoOverlayAsset>,
         &targetMaterial,
         &mesh<&gizmo::targetMesh>,
         {{"Target", {{"target", ""}}}, {"Lock", {{"lock", ""}}}}},
        {"gridGizmo",
         "GridGizmo",
         "GridGizmo",
         &makeOverlayAsset<GridGizmoOverlayAsset>,
         &gridMaterial,
         &mesh<&gizmo::gridMesh>,
         {{"Main lines", {{"primary", ""}}}, {"Secondary lines", {{"secondary", ""}}}}},
    }};
    return kinds;
}

// The returned pointer refers into the static table and must not be deleted; an unknown path gives
// null.
const OverlayKind* findKind(const std::string& path) {
    for (const OverlayKind& kind : overlayKinds()) {
        if (kind.path == path) {
            return &kind;
        }
    }
    return nullptr;
}

std::shared_ptr<BaseAsset> makeDefinition(const Uri& request, const OverlayKind& kind) {
    auto definition = std::dynamic_pointer_cast<ObjectDefinitionAsset>(
        createAsset(generatedAssetDescriptor(AssetType::ObjectDefinition, request)));
    std::vector<Uri> materials;
    std::vector<std::string> names;
    // Address and name are appended in the same pass, so index i means the same slot in both
    // lists. The first slot of "gizmo" yields the material address with axis=x and the name "X
    // axis".
    for (const Slot& slot : kind.slots) {
        materials.push_back(overlayAddress(kind.path, kMaterialFragment, slot.parameters));
        names.emplace_back(slot.name);
    }
    definition->setMaterials(materials);
    // The highlight has no mesh builder, so its definition must not point to a mesh address that
    // create would answer with null.
    if (kind.mesh != nullptr) {
        definition->setMesh(overlayAddress(kind.path, kMeshFragment));
    }
    definition->setSlotNames(names);
    definition->setName(std::string(kind.definitionName));
    return definition;
}

std::shared_ptr<BaseAsset> makeOverlay(const Uri& request, const OverlayKind& kind) {
    std::shared_ptr<BaseAsset> overlay = kind.overlay(request);
    overlay->setName(std::string(kind.name));
    return overlay;
}

} // namespace

std::shared_ptr<BaseAsset> OverlayAssetFactory::create(const Uri& uri) {
    const OverlayKind* kind = findKind(uri.path());
    if (kind == nullptr) {
        return nullptr;
    }
    // No fragment means the overlay asset itself. The builders get the whole address, because the
    // material builders may need its parameters as well as its path.
    const std::string& fragment = uri.fragment();
    if (fragment.empty()) {
        return makeOverlay(uri, *kind);
    }
    if (fragment == kDefinitionFragment) {
        return makeDefinition(uri, *kind);
    }
    if (fragment == kMaterialFragment) {
        return kind->material(uri);
    }
    // A mesh request for a gizmo without a mesh builder falls through to the null at the end
    // instead of calling a null pointer.
    if (fragment == kMeshFragment && kind->mesh != nullptr) {
        return kind->mesh(uri);
    }
    return nullptr;
}

Uri overlayUri(std::uint32_t kind) {
    // The number is checked before it indexes the table; kind 9 is the last valid one and gives
    // the address of "gridGizmo".
    if (kind >= kOverlayKindCount) {
        return Uri();
    }
    return overlayAddress(overlayKinds()[kind].path, {});
}

std::optional<std::uint32_t> gizmoHandle(const Uri& uri) {
    // Handles belong to materials, so overlay, definition and mesh addresses stop here, whatever
    // their path.
    if (uri.fragment() != kMaterialFragment) {
        return std::nullopt;
    }
    const Uri::Parameters& parameters = uri.parameters();
    // Returns a pointer so that a missing key (null) differs from a key with an empty value. It
    // points into the parameters of the address and is valid as long as that address is.
    const auto valueOf = [&parameters](const char* key) -> const std::string* {
        const auto found = parameters.find(key);
        return found == parameters.end() ? nullptr : &found->second;
    };
    // Each choice maps the values of one key to handles; the first key the address holds decides.
    const auto choose = [](const std::string& value,
                           std::initializer_list<std::pair<std::string_view, std::uint32_t>> choices)
        -> std::optional<std::uint32_t> {
        for (const auto& [accepted, handle] : choices) {
            if (value == accepted) {
                return handle;
            }
        }
        return std::nullopt;
    };

    const std::string& path = uri.path();
    if (path == "gizmo") {
        // The keys are tried in a fixed order, and the first one present returns at once: axis=q
        // together with scale=y gives no handle, not 4. The numbers also index the table in
        // transformMaterial, so change both together.
        if (const std::string* axis = valueOf("axis")) {
            return choose(*axis, {{"x", 1}, {"y", 2}, {"z", 3}});
        }
        if (const std::string* scale = valueOf("scale")) {
            return choose(*scale, {{"y", 4}});
        }
        if (const std::string* plane = valueOf("plane")) {
            return choose(*plane, {{"yz", 5}, {"xz", 6}, {"xy", 7}});
        }
        // The slot carries an empty value, so the presence of the key decides.
        if (valueOf("center") != nullptr) {
            return 8;
        }
        if (const std::string* arc = valueOf("arc")) {
            return choose(*arc, {{"y", 9}});
        }
        return std::nullopt;
    }
    // Both slots of the camera gizmo paint the same handle, so the parameters are not looked at.
    if (path == "cameraGizmo") {
        return 10;
    }
    // The lock materials of this gizmo and of the next one lack the tested key and therefore have
    // no handle.
    if (path == "cameraTargetGizmo" && valueOf("cameraTarget") != nullptr) {
        return 11;
    }
    if (path == "targetGizmo" && valueOf("target") != nullptr) {
        return 12;
    }
    return std::nullopt;
}

} // namespace quorin::dawn
