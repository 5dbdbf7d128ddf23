/*
 * Opens a legacy file with the QrSln loader and converts its content into assets through queued
 * steps. import() opens the loader and queues the first steps by file type; openScene() makes the
 * configuration and the scene graph and queues a step for each heliodon, light, definition and
 * group; the view steps add cameras and panorama stations. Steps share their results through
 * members: m_groups and m_nodes map legacy identifiers to new ones, so a parent is found only when
 * its own step has run before, and views look up heliodons by name among the records already
 * added.
 */
#include "bridge/SlnAssetImporter.h"

#include "asset/AssetKey.h"
#include "asset/ImageCodec.h"
#include "asset/asset/FileAsset.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshGeometry.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"
#include "bridge/QrProjections.h"
#include "bridge/ViewPicture.h"

#include "QrSln/CSlnLoader.h"
#include "QrSln/CSlnURLTool.h"
#include "QrSln/ISlnLoaderScene.h"
#include "QrSln/QrsMeshInterface.h"

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace quorin::dawn {
namespace {

// Also the code of warnings that leave out a single element and let the import go on.
constexpr std::uint32_t kImportFailed = 4;
constexpr std::uint32_t kNoView = 6;
constexpr std::uint32_t kInitFailed = 7;
constexpr std::uint32_t kNoDefinition = 8;
constexpr std::uint32_t kNoScene = 9;

// Identifiers given to the queued steps. Heliodons, lights, definitions and groups share one, as
// do the opening steps of the scene, object and shader files.
constexpr std::int32_t kSceneStep = 1;
constexpr std::int32_t kElementStep = 4;
constexpr std::int32_t kCameraStep = 9;
constexpr std::int32_t kPanoramaStep = 10;
constexpr std::int32_t kPerspectiveViewsStep = 11;
constexpr std::int32_t kPanoramaViewsStep = 12;

// The same factor in two precisions: double for the sun's angles, float for the rotations that glm
// returns.
constexpr double kSlnDegreesPerRadian = 57.29577951308232;
constexpr float kEulerDegrees = 57.29578f;
// Shader trees deeper than this are taken as damaged (a tree that loops) and not walked further.
constexpr int kMaxShaderDepth = 256;

// Building a string from a null pointer is undefined, so null becomes the empty text here.
std::string textOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}

// This text is the key under which m_groups and m_nodes hold a legacy identifier.
std::string hexOf(const CSlnUUID& id) {
    return id.toText();
}

// An entry without an info block counts as nameless, the same as a null entry.
std::string nameOf(ISlnEntry* entry) {
    if (entry == nullptr || entry->getInfo() == nullptr) {
        return {};
    }
    return textOf(entry->getInfo()->getName());
}

CSlnUUID idOf(ISlnEntry* entry) {
    if (entry == nullptr || entry->getInfo() == nullptr) {
        return {};
    }
    return entry->getInfo()->getId();
}

// A null list and a negative count both give 0, so loops over the list simply do not run.
template <typename T> int countOf(ISlnList<T>* list) {
    return list == nullptr ? 0 : std::max(list->getCount(), 0);
}

// The count is never negative here, so comparing it unsigned is exact; an index past the end gives
// null instead of reaching the list.
template <typename T> T* itemOf(ISlnList<T>* list, std::uint32_t index) {
    if (list == nullptr || index >= static_cast<std::uint32_t>(countOf(list))) {
        return nullptr;
    }
    return list->getItem(static_cast<int>(index));
}

// Whether a value of the file can be held by the document: a number, within single precision.
bool isHoldable(double value) {
    // A value such as 1e39 is finite in double precision but above the largest float (about
    // 3.4e38), so it is refused too.
    return std::isfinite(value) && std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool isHoldable(const CSlnPoint& point) {
    return isHoldable(point.x) && isHoldable(point.y) && isHoldable(point.z);
}

// Meant for results already computed in single precision, where a sum or a division may have
// overflowed or produced a NaN.
bool isFiniteValue(const glm::vec3& value) {
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}

glm::vec3 toVec3(const CSlnPoint& point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)};
}

glm::vec3 toVec3(const QrSln::TSlnPoint<float>& point) {
    return {point.x, point.y, point.z};
}

// Brings the three components from 0 to 255 into 0 to 1.
glm::vec3 colourOf(const CSlnColor& colour) {
    return {static_cast<float>(colour.c1) / 255.0f, static_cast<float>(colour.c2) / 255.0f,
            static_cast<float>(colour.c3) / 255.0f};
}

// Reduces a colour to one strength for channels that hold a single number: (255, 51, 0) gives (1 +
// 0.2 + 0) / 3 = 0.4.
double meanOf(const CSlnColor& colour) {
    return (colour.c1 / 255.0 + colour.c2 / 255.0 + colour.c3 / 255.0) / 3.0;
}

// An angle in degrees brought into [0, 360); what is not a number becomes 0.
double wrapDegrees(double degrees) {
    if (!std::isfinite(degrees)) {
        return 0.0;
    }
    // The remainder keeps the sign of its input: -30 stays -30 and becomes 330 below.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added; it becomes 0
    // so that the range stays half open.
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

// 64-bit FNV-1a of a text's bytes, written as unsigned decimal digits.
std::string hashText(const std::string& text) {
    return std::to_string(fnv1a64(text));
}

// The model name of a legacy material, "Basic" when its shader gives none.
std::string modelName(ISlnMaterial& material) {
    ISlnTCE* shader = material.getTCE();
    std::string model = shader == nullptr ? std::string() : textOf(shader->getKindName());
    return model.empty() ? "Basic" : model;
}

// The key of a legacy material's asset: the identifier's hexadecimal text and the model name.
std::string materialKey(ISlnMaterial& material) {
    // Copies of a material with the same identifier and model name get the same key, and so share
    // one asset.
    return hexOf(material.getId()) + modelName(material);
}

// The realistic model of a material, made (at its defaults) when the material has another.
RealisticMaterialAsset& realisticOf(MaterialAsset& material) {
    if (material.model() != MaterialModel::Realistic ||
        dynamic_cast<RealisticMaterialAsset*>(material.modelAsset()) == nullptr) {
        material.setModel(MaterialModel::Realistic);
    }
    // Cast as a reference: if the model were still of another type, this would throw instead of
    // handing on a null pointer.
    return dynamic_cast<RealisticMaterialAsset&>(*material.modelAsset());
}

// Every channel shown, and the texture settings of the material.
void showChannels(MaterialAsset& material, RealisticMaterialAsset& realistic) {
    // Replaces the whole component, so visibility set earlier on the channels is lost.
    realistic.visibility = RealisticMaterialVisibilityComponent{};
    static_cast<MaterialVisibilityComponent&>(material).textureSettings = MaterialVisibility::Public;
}

// 100 divided by a legacy texture size; none for a size of zero.
std::optional<float> textureScale(double size) {
    if (size == 0.0 || !std::isfinite(size)) {
        return std::nullopt;
    }
    // A size of 50 gives a scale of 2. A size of 1e-40 gives 1e42, which the next check refuses
    // because a float can't hold it.
    const double scale = 100.0 / size;
    if (!std::isfinite(scale) || std::abs(scale) > 1e30) {
        return std::nullopt;
    }
    return static_cast<float>(scale);
}

// The node's transform from a legacy matrix (row vectors, translation in elements 12 to 14):
// scale, rotation and translation of the matrix; the default transform for a matrix that does
// not decompose; none for a matrix whose values, or whose parts, are not finite in single
// precision (such a node cannot be placed).
std::optional<Transform> transformOf(const QrSln::CSlnMatrix* legacy) {
    Transform transform;
    // No matrix means the default placement, not a failure.
    if (legacy == nullptr) {
        return transform;
    }
    glm::mat4 matrix(1.0f);
    float* values = glm::value_ptr(matrix);
    for (int i = 0; i < 16; ++i) {
        if (!isHoldable(legacy->m[i])) {
            return std::nullopt;
        }
        // Copied in order without transposing: glm stores columns one after another, so elements
        // 12 to 14 form its translation column, just where the row-vector matrix keeps its
        // translation.
        values[i] = static_cast<float>(legacy->m[i]);
    }
    glm::vec3 scale;
    glm::quat rotation;
    glm::vec3 translation;
    glm::vec3 skew;
    glm::vec4 perspective;
    // glm refuses a matrix that can't be split, for instance one with a scale of zero; the node is
    // then placed with the default transform.
    if (!glm::decompose(matrix, scale, rotation, translation, skew, perspective)) {
        return transform;
    }
    // glm returns radians, while the transform is given degrees.
    const glm::vec3 angles = glm::eulerAngles(rotation) * kEulerDegrees;
    // Finite matrix values can still overflow while they are being split, so the parts are checked
    // again.
    if (!isFiniteValue(translation) || !isFiniteValue(angles) || !isFiniteValue(scale)) {
        return std::nullopt;
    }
    transform.setPosition(translation);
    transform.setRotation(angles);
    transform.setScale(scale);
    return transform;
}

} // namespace

SlnAssetImporter::SlnAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : AssetImporter(library, descriptor) {}

SlnAssetImporter::~SlnAssetImporter() {
    release();
}

// The scene comes from the loader, and the loader was built on the two managers, so they are
// released in that order. The manager pointers are set to null so that a later call, from import()
// or the destructor, does not hand over deleted managers again.
void SlnAssetImporter::release() {
    m_scene.reset();
    m_loader.reset();
    QrSln::CSlnLoader::DeleteMediasMgr(m_medias);
    m_medias = nullptr;
    QrSln::CSlnLoader::DeleteAnimationMgr(m_animations);
    m_animations = nullptr;
}

template <typename T>
std::shared_ptr<T> SlnAssetImporter::makeAsset(AssetType kind, const std::string& wanted, bool isPrivate) {
    // The URI follows the unique name, so equal wanted names lead to separate assets.
    const std::string name = makeUniqueName(kind, wanted);
    return createAsset<T>(kind, makeAssetUri(kind, name), name, isPrivate, AssetDescriptor::State::None, "n/a");
}

// Null until import() has made the loader, and again after release().
ISlnMgr* SlnAssetImporter::manager() const {
    return m_loader == nullptr ? nullptr : m_loader->getSlnMgr();
}

// Queues one step that runs `count` passes; the pass number reaches the method as its index. A
// count of zero or less queues nothing, so callers need not test for empty lists.
void SlnAssetImporter::queue(std::int32_t id, bool (SlnAssetImporter::*step)(std::uint32_t), int count) {
    if (count <= 0) {
        return;
    }
    addImportSteps(1, {ImportStep{id, [this, step](std::uint32_t pass) { return (this->*step)(pass); }, 0, 0}},
                   static_cast<std::uint32_t>(count));
}

// ---------------------------------------------------------------------------------------------
// Opening the file.

bool SlnAssetImporter::import() {
    logger().info("Import begin : {}", describeImporter(descriptor()));
    // Drops the loader, scene and managers of an earlier run before new ones are made; the
    // identifier maps are emptied with them, since their entries point into the earlier scene
    // graph.
    release();
    m_groups.clear();
    m_nodes.clear();

    const std::string path = descriptor().path.string();
    // The manager is given the hash of the path, so the same path always yields the same text.
    m_medias = QrSln::CSlnLoader::CreateMediasMgr(hashText(path));
    m_animations = QrSln::CSlnLoader::CreateAnimationMgr();
    m_loader = std::make_shared<QrSln::CSlnLoader>(m_medias, m_animations);
    // Both callbacks are set before initFromFile(), so that files the loader misses and warnings
    // it gives while opening reach this importer.
    m_loader->setRelocalizeFileCallback([this](std::string url) { return onRelocateFile(url); });
    m_loader->setWarningLogCallback([this](std::string text) { onLoaderWarning(text); });

    // The loader is opened by URL, not by path. textOf() copies the text, because the converted
    // string lives only until the end of this statement.
    const std::string url = textOf(QrSln::CSlnURLTool::path2URL(path.c_str()).c_str());
    // Failure may come as a false result or as an exception; both are journalled and end in a
    // false return, so nothing is thrown out of here.
    try {
        if (!m_loader->initFromFile(url.c_str())) {
            logger().critical(kInitFailed, "Init from file failed {}", url);
            return false;
        }
    } catch (const std::runtime_error&) {
        logger().critical(kInitFailed, "Init from file failed {}, please check the permissions on the files of your project",
                          url);
        return false;
    } catch (...) {
        logger().critical(kInitFailed, "Init from file failed {}, unknown error", url);
        return false;
    }

    // Remembered for convertDefinition(), which accepts instances of an object file that the
    // loader can't find by identifier.
    m_fileType = static_cast<int>(m_loader->getFileType());
    switch (m_fileType) {
    case QrSln::CSlnLoader::eArchive:
    case QrSln::CSlnLoader::eScene:
        // Three steps of a single pass. The number of elements is known only once the scene is
        // open, so these steps queue the passes for elements, cameras and panoramas themselves.
        addImportSteps(
            1,
            {ImportStep{kSceneStep, [this](std::uint32_t i) { return importScene(i); }, 0, 0},
             ImportStep{kPerspectiveViewsStep, [this](std::uint32_t i) { return importPerspectiveViews(i); }, 0, 0},
             ImportStep{kPanoramaViewsStep, [this](std::uint32_t i) { return importPanoramaViews(i); }, 0, 0}},
            1);
        break;
    case QrSln::CSlnLoader::eObject:
        // An object file is opened as a scene without heliodons, light groups or layers, and no
        // view steps are queued for it.
        queue(kSceneStep, &SlnAssetImporter::importObject, 1);
        break;
    case QrSln::CSlnLoader::eShader:
        // A shader file yields just its material; no scene graph or configuration is made.
        queue(kSceneStep, &SlnAssetImporter::importShader, 1);
        break;
    default:
        logger().critical(kImportFailed, "Import failed: {}", url);
        return false;
    }
    return true;
}

// Turns a media URL into a file path. The loader's resolved URL is preferred and the given one is
// used when it has none; an empty URL or an empty path gives no result.
std::optional<std::string> SlnAssetImporter::mediaPath(const char* url) {
    if (url == nullptr || *url == '\0' || m_loader == nullptr) {
        return std::nullopt;
    }
    const char* real = m_loader->RealURL(url);
    try {
        const QrSln::CSlnSimpleString path = QrSln::CSlnURLTool::URL2Path(real != nullptr ? real : url, nullptr);
        if (path.c_str() == nullptr || *path.c_str() == '\0') {
            return std::nullopt;
        }
        return std::string(path.c_str());
    } catch (const std::exception&) {
        // A URL that names no file (another scheme, a broken escape) cannot be relocated.
        return std::nullopt;
    }
}

// Answers the loader's request for another location. The URL comes back unchanged when it names no
// file or when no replacement is found; in the second case the file is also registered as missing.
std::string SlnAssetImporter::onRelocateFile(const std::string& url) {
    const std::optional<std::string> path = mediaPath(url.c_str());
    if (!path) {
        return url;
    }
    if (const std::optional<std::filesystem::path> found = relocateMissingFile(*path)) {
        return textOf(QrSln::CSlnURLTool::path2URL(found->string().c_str()).c_str());
    }
    static_cast<void>(registerMissingFile(*path));
    return url;
}

void SlnAssetImporter::onLoaderWarning(const std::string& text) {
    logger().warning(kImportFailed, "{}", text);
    // The loader names each referenced file it could not load in this form; the warnings beside
    // it say why, in the journal.
    constexpr std::string_view kNotLoaded = "CSlnLoader: Init file failed with ";
    // The size check keeps a message that ends right after the prefix, and so names no file, from
    // being reported as a left-out file.
    if (text.starts_with(kNotLoaded) && text.size() > kNotLoaded.size()) {
        leaveOut(LeftOutCode::ReferencedFileNotLoaded, text.substr(kNotLoaded.size()));
    }
}

// Reports a path once: m_leftOut remembers the text, so a later call with the same path is dropped
// even when it carries another code.
void SlnAssetImporter::leaveOut(LeftOutCode code, const std::string& path) {
    if (!m_leftOut.insert(path).second) {
        return;
    }
    logger().leftOut(codeOf(code), std::filesystem::path(path).filename().string(),
                     "The referenced file is left out : {}", path);
}

std::optional<Uri> SlnAssetImporter::registerMissingFile(const std::string& path) {
    // The path is recorded by its hash; when the record is refused, no asset is made and nothing
    // is reported.
    if (!recordMissingFile(fnv1a64(path))) {
        return std::nullopt;
    }
    const std::string name = makeUniqueName(AssetType::File, std::filesystem::path(path).stem().string());
    const Uri uri = makeAssetUri(AssetType::File, name);
    // Stands in the library for the absent file: its state is Unfound and its text holds the path
    // that was looked for.
    const auto file = createAsset<FileAsset>(AssetType::File, uri, name, false, AssetDescriptor::State::Unfound, "n/a");
    if (file == nullptr) {
        return std::nullopt;
    }
    file->text = path;
    leaveOut(LeftOutCode::ReferencedFileMissing, path);
    return uri;
}

// ---------------------------------------------------------------------------------------------
// Scene conversion.

bool SlnAssetImporter::importScene(std::uint32_t /*index*/) {
    return openScene(true);
}

bool SlnAssetImporter::importObject(std::uint32_t /*index*/) {
    return openScene(false);
}

// Opens the scene, makes the two assets that later steps write into, and queues the element steps.
// m_configuration and m_sceneGraph must exist before one of those steps runs.
bool SlnAssetImporter::openScene(bool wholeScene) {
    m_scene.reset(m_loader->createScene());
    if (m_scene == nullptr) {
        logger().error(kNoScene, "No scenes found!");
        return false;
    }
    const std::filesystem::path& path = descriptor().path;
    m_configuration = makeAsset<FileConfigAsset>(AssetType::FileConfig, path.filename().string(), false);
    m_sceneGraph = makeAsset<SceneGraphAsset>(AssetType::SceneGraph, path.stem().string(), false);
    m_configuration->sceneGraph = m_sceneGraph->descriptor().uri;

    ISlnMgr* legacy = manager();
    // Heliodons, light groups and layers are read for scene and archive files, not for object
    // files.
    if (wholeScene) {
        const int heliodons = countOf(legacy->getHeliodons());
        logger().debug("nb heliodons [{}]", heliodons);
        queue(kElementStep, &SlnAssetImporter::importHeliodon, heliodons);
    }
    const std::uint32_t lights = m_scene->getUsedLightCount();
    logger().debug("nb ligths [{}]", lights);
    // queue() takes an int; a larger count would turn negative in the conversion and be skipped as
    // empty, so it is capped first.
    queue(kElementStep, &SlnAssetImporter::importLight, static_cast<int>(std::min<std::uint32_t>(lights, INT32_MAX)));
    const std::uint32_t definitions = m_scene->getUsedDefinitionCount();
    // A scene that places nothing fails the step, although heliodon and light steps may already be
    // queued.
    if (definitions == 0) {
        logger().critical(kNoDefinition, "No used definitions found!");
        return false;
    }
    queue(kElementStep, &SlnAssetImporter::importDefinition,
          static_cast<int>(std::min<std::uint32_t>(definitions, INT32_MAX)));
    if (wholeScene) {
        // Light groups and layers both end up in m_groups and in the scene graph's group list, so
        // nodes and views treat them alike.
        queue(kElementStep, &SlnAssetImporter::importLightGroup, countOf(legacy->getLightGroups()));
        queue(kElementStep, &SlnAssetImporter::importLayer, countOf(legacy->getLayers()));
    }
    return true;
}

template <typename List>
void SlnAssetImporter::importGroup(List* list, std::uint32_t index, const char* progress, const char* unnamed) {
    // The progress text arrives as a parameter, so fmt can't check it at compile time and needs
    // the runtime wrapper. Progress is counted from 1.
    logger().debug(fmt::runtime(progress), index + 1, countOf(list));
    auto* entry = itemOf(list, index);
    if (entry == nullptr) {
        return;
    }
    std::string name = nameOf(entry);
    if (name.empty()) {
        name = unnamed;
    }
    const foundation::Uid id = foundation::Uid::generate();
    // If an identifier occurs twice, the first group keeps the mapping, and nodes that name this
    // identifier go to that group.
    m_groups.try_emplace(hexOf(idOf(entry)), id);
    m_sceneGraph->groups.push_back({name, id});
}

bool SlnAssetImporter::importLayer(std::uint32_t index) {
    importGroup(manager()->getLayers(), index, "Layer {}/{}", "Unknown Layer");
    return true;
}

bool SlnAssetImporter::importLightGroup(std::uint32_t index) {
    importGroup(manager()->getLightGroups(), index, "Group {}/{}", "Unknown Light Group");
    return true;
}

bool SlnAssetImporter::importDefinition(std::uint32_t index) {
    const std::uint32_t count = m_scene->getUsedDefinitionCount();
    logger().debug("Definition {}/{}", index + 1, count);
    // The count is read anew on each pass; an index past it is passed over without failing the
    // import.
    if (index >= count) {
        return true;
    }
    convertDefinition(*m_scene->getUsedDefinition(index));
    return true;
}

// Converts one legacy definition: the mesh is made first, then one definition asset for each
// distinct list of materials, then one node per accepted instance. The sections join the mesh
// asset last, because texture projections may still change them while definitions are made.
void SlnAssetImporter::convertDefinition(QrSln::ISlnLoaderDefinition& definition) {
    const std::uint32_t instances = definition.getInstanceCount();
    // Left before the mesh is built, so excluded or unplaced definitions cost no triangulation and
    // leave no assets.
    if (definition.isExcluded() || instances == 0) {
        return;
    }
    QrSln::ISlnLoaderInstance* first = definition.getInstance(0);
    const std::string name = nameOf(first->getObjectInstance());

    std::shared_ptr<Qrv::Mesh> legacyMesh;
    try {
        static_cast<void>(definition.getMesh(legacyMesh));
    } catch (const std::runtime_error& error) {
        // The mesh keeps the faces triangulated before the failure.
        logger().warning(kImportFailed, "{}", error.what());
    }
    Sections sections;
    // Without a legacy mesh the URI and the sections stay empty; the instances are still placed,
    // with definitions that have no materials.
    const Uri mesh = legacyMesh == nullptr ? Uri() : createMeshAsset(*legacyMesh, name + "_mesh", sections);

    // The definitions made so far, by the instances' lists of materials. Every placement holds
    // copies of its materials, so a list is known by its materials' keys (identifier and model).
    std::map<std::vector<std::string>, Uri> cache;
    ISlnMgr* legacy = manager();
    for (std::uint32_t k = 0; k < instances; ++k) {
        QrSln::ISlnLoaderInstance* instance = definition.getInstance(k);
        ISlnObjectInstance* object = instance == nullptr ? nullptr : instance->getObjectInstance();
        if (object == nullptr) {
            continue;
        }
        const CSlnUUID id = idOf(object);
        // Instances the loader can't find are passed over, except in an object file.
        if (m_loader->findInstance(id) == nullptr && m_fileType != QrSln::CSlnLoader::eObject) {
            continue;
        }
        std::vector<ISlnMaterial*> materials;
        std::vector<std::string> keys;
        for (std::uint32_t m = 0; m < instance->getMaterialCount(); ++m) {
            materials.push_back(instance->getMaterial(m));
            // A missing material keeps its place as an empty key, so lists that differ just in
            // where the gap is stay different.
            keys.push_back(materials.back() == nullptr ? std::string() : materialKey(*materials.back()));
        }
        auto cached = cache.find(keys);
        if (cached == cache.end()) {
            // Media files are dealt with once per distinct list: a relocated file is loaded by the
            // loader, one that can't be found is registered as missing. This comes before the
            // definition is made, whose materials ask for their textures.
            for (ISlnMaterial* material : materials) {
                ISlnMedia* media = material == nullptr ? nullptr : material->getMedia();
                const std::optional<std::string> path = mediaPath(media == nullptr ? nullptr : media->getURL());
                if (!path) {
                    continue;
                }
                if (const auto found = relocateMissingFile(*path)) {
                    static_cast<void>(
                        m_loader->LoadMedia(QrSln::CSlnURLTool::path2URL(found->string().c_str()).c_str()));
                } else {
                    static_cast<void>(registerMissingFile(*path));
                }
            }
            // Three instances with material keys A, A and B give two definitions on one mesh.
            // cache.empty() is true for the first of them alone, so projections are applied once
            // to the sections that both share.
            const Uri made = createDefinitionAsset(mesh, sections, materials, nameOf(object), cache.empty());
            cached = cache.emplace(keys, made).first;
        }

        // The object placed: its layer and whether it is left out, when this file holds it.
        ISlnObject* placed = nullptr;
        if (ISlnComponent* component = object->getComponent()) {
            const CSlnUUID objectId = idOf(component);
            ISlnList<ISlnObject>* objects = legacy->getObjects();
            // The object is found by comparing identifiers one by one; the loop stops at the first
            // match. Without a match the node stays visible and gets no parent here.
            for (int o = 0; o < countOf(objects) && placed == nullptr; ++o) {
                ISlnObject* candidate = objects->getItem(o);
                if (candidate != nullptr && idOf(candidate) == objectId) {
                    placed = candidate;
                }
            }
        }
        const std::optional<Transform> transform = transformOf(instance->getMatrix());
        if (!transform) {
            logger().warning(kImportFailed,
                             "The placement of {} is not a finite number: the instance is left out",
                             nameOf(object));
            // Only this placement is skipped: its definition stays in the cache for later
            // instances with the same materials.
            continue;
        }
        SceneGraphAsset::Node node;
        node.name = nameOf(object);
        node.transform = *transform;
        node.visible = placed == nullptr || !placed->isExcluded();
        if (placed != nullptr) {
            // Succeeds only for a layer whose group step has already run; otherwise the node stays
            // without a parent.
            if (const auto group = m_groups.find(hexOf(placed->getLayerId())); group != m_groups.end()) {
                node.parent = group->second;
            }
        }
        node.instance = foundation::Uid::generate();
        // Recorded so that importLight() can attach a light to the instance that owns it. For a
        // repeated identifier the first node is kept.
        m_nodes.try_emplace(hexOf(id), node.instance);
        m_sceneGraph->nodes[cached->second].push_back(std::move(node));
    }

    // The sections that received triangles, in the order of their material ids.
    if (const auto asset = std::dynamic_pointer_cast<MeshAsset>(findAsset(mesh))) {
        BoundingBox3 box;
        for (auto& [id, section] : sections) {
            for (const glm::vec3& vertex : section->vertices) {
                box.min = glm::min(box.min, vertex);
                box.max = glm::max(box.max, vertex);
            }
            static_cast<void>(asset->addSection(section));
        }
        // Set after the loop, when the box covers the vertices of the sections as the projections
        // left them.
        asset->setBoundingBox(box);
    }
}

// ---------------------------------------------------------------------------------------------
// Meshes and materials.

Uri SlnAssetImporter::createMeshAsset(const Qrv::Mesh& mesh, const std::string& name, Sections& sections) {
    using Interface = QrSln::QrsMeshInterface;
    logger().debug("Create mesh : name [{}]", name);
    // The asset is made without sections; they are returned through `sections` and added by
    // convertDefinition() once the projections have been applied.
    const auto asset = makeAsset<MeshAsset>(AssetType::Mesh, name, true);
    sections.clear();
    const std::uint32_t count = Interface::GetSectionsCount(mesh);
    for (std::uint32_t s = 0; s < count; ++s) {
        // Legacy sections with the same material id are merged. Ids 0, 2 and 0 give two sections,
        // with the third part appended to the first.
        std::shared_ptr<SubMesh>& section = sections[Interface::GetSectionMaterialID(mesh, s)];
        if (section == nullptr) {
            section = std::make_shared<SubMesh>();
        }
        const std::uint32_t triangles = Interface::GetSectionTrianglesCount(mesh, s);
        section->triangles.reserve(section->triangles.size() + triangles);
        section->vertices.reserve(section->vertices.size() + 3 * std::size_t{triangles});
        section->normals.reserve(section->normals.size() + 3 * std::size_t{triangles});
        section->uvs.reserve(section->uvs.size() + 3 * std::size_t{triangles});
        for (std::uint32_t t = 0; t < triangles; ++t) {
            const auto coords = Interface::GetSectionTriangleCoords(mesh, s, t);
            const auto normals = Interface::GetSectionTriangleSmoothNormals(mesh, s, t);
            const auto uvs = Interface::GetSectionTriangleUVCoords(mesh, s, t);
            // Corners are not shared between triangles: each triangle adds three vertices, so the
            // second triangle of a section is (3, 4, 5).
            const auto base = static_cast<std::uint32_t>(section->vertices.size());
            const glm::vec3 a = toVec3(coords[0]);
            const glm::vec3 b = toVec3(coords[1]);
            const glm::vec3 c = toVec3(coords[2]);
            section->vertices.insert(section->vertices.end(), {a, b, c});
            // The triangle's own normal, or straight up along Y when it has none.
            const glm::vec3 face = triangleNormal(a, b, c).value_or(glm::vec3(0.0f, 1.0f, 0.0f));
            for (int corner = 0; corner < 3; ++corner) {
                const glm::vec3 smooth = toVec3(normals[corner]);
                // A zero normal divides 0 by 0 and gives a NaN; the check below then falls back to
                // the triangle's normal.
                const glm::vec3 unit = smooth / std::sqrt(glm::dot(smooth, smooth));
                const bool broken = !isFiniteValue(unit);
                section->normals.push_back(broken ? face : unit);
                // Texture coordinates that are not numbers are taken as 0.
                const glm::vec2 uv(uvs[corner].first, uvs[corner].second);
                section->uvs.push_back(std::isfinite(uv.x) && std::isfinite(uv.y) ? uv : glm::vec2(0.0f));
            }
            section->triangles.emplace_back(base, base + 1, base + 2);
        }
    }
    // Flips the vertical texture axis, so 0.25 becomes 0.75. This runs after the merging loop:
    // inside it, a section made of several parts would be flipped more than once.
    for (auto& [id, section] : sections) {
        for (glm::vec2& uv : section->uvs) {
            uv.y = 1.0f - uv.y;
        }
    }
    logger().debug("Mesh : {}", asset->toString());
    return asset->descriptor().uri;
}

Uri SlnAssetImporter::createDefinitionAsset(const Uri& mesh, Sections& sections,
                                            const std::vector<ISlnMaterial*>& materials, const std::string& name,
                                            bool projections) {
    const auto definition = makeAsset<ObjectDefinitionAsset>(AssetType::ObjectDefinition, name, false);
    // One more than the highest material id in use, because the sections are ordered by id.
    // Sections 0 and 2 give 3.
    const std::size_t sectionCount = sections.empty() ? 0 : std::size_t{sections.rbegin()->first} + 1;
    std::vector<Uri> uris;
    std::vector<std::string> slots;
    for (std::size_t k = 0; k < materials.size() && k < sectionCount; ++k) {
        logger().debug("{} - properties {}/{}", name, k + 1, materials.size());
        // Materials without a section are not converted. With sections 0 and 2 and three materials
        // present, the definition gets the materials at 0 and 2, in that order, with slot names to
        // match.
        if (sections.contains(static_cast<std::uint32_t>(k)) && materials[k] != nullptr) {
            uris.push_back(convertMaterial(*materials[k]));
            slots.push_back(nameOf(materials[k]));
        }
    }
    // Done for the first definition of a mesh; the sections are shared, so applying projections
    // again would act on data that has already been projected.
    if (projections) {
        applyProjections(sections, materials);
    }
    definition->setMesh(mesh);
    definition->setMaterials(uris);
    definition->setSlotNames(slots);
    logger().debug("Definition : {}", definition->toString());
    return definition->descriptor().uri;
}

// Material k belongs to the section with id k. Materials without a section, without media or
// without a projection in their texture map tree leave the geometry as it is.
void SlnAssetImporter::applyProjections(Sections& sections, const std::vector<ISlnMaterial*>& materials) {
    for (std::size_t k = 0; k < materials.size(); ++k) {
        const auto section = sections.find(static_cast<std::uint32_t>(k));
        if (section == sections.end() || materials[k] == nullptr || materials[k]->getMedia() == nullptr) {
            continue;
        }
        if (const auto projection = QrProjections::fromTextureMapTree(materials[k]->getMedia()->getTextureMapRoot())) {
            projection->apply(*section->second);
        }
    }
}

// Finds or makes the asset by identifier and model name, then writes the shader's values into it.
// A material met again through another definition is converted again into the same asset.
Uri SlnAssetImporter::convertMaterial(ISlnMaterial& material) {
    ISlnTCE* shader = material.getTCE();
    const std::string model = modelName(material);
    const auto asset = findOrCreateMaterial(materialKey(material));
    // The shown name is the model name; the key stays in the asset's URI.
    asset->setName(model);
    auto& sections = static_cast<MaterialVisibilityComponent&>(*asset);
    sections.model = MaterialVisibility::Private;
    sections.third = MaterialVisibility::Private;
    // Without a shader the asset keeps its present values under the model name "Basic".
    if (shader != nullptr) {
        convertShaderNode(shader->getRootNode(), *asset, 0);
    }
    logger().debug("Material : {}", asset->toString());
    return asset->descriptor().uri;
}

std::shared_ptr<MaterialAsset> SlnAssetImporter::findOrCreateMaterial(const std::string& key) {
    // Looks for the plain, not uniquified URI of the key. That is what lets a second request find
    // the first asset instead of making another.
    if (const auto found = std::dynamic_pointer_cast<MaterialAsset>(findAsset(makeAssetUri(AssetType::Material, key)))) {
        found->setRef("n/a");
        return found;
    }
    return makeAsset<MaterialAsset>(AssetType::Material, key, false);
}

// Walks down the chain of first children until a node offers a known view, converts that one and
// stops. A chain that ends without one leaves the material unchanged.
void SlnAssetImporter::convertShaderNode(const ISlnTCENode* node, MaterialAsset& material, int depth) {
    for (; node != nullptr && depth < kMaxShaderDepth; ++depth) {
        if (const ISlnStandardMaterialView* standard = node->getStandardMaterialView()) {
            // The depth goes along because the standard material calls back into this method for
            // its own child; counting across both is what ends a tree that loops.
            convertStandardMaterial(*standard, material, depth + 1);
            return;
        }
        if (const ISlnColorView* colour = node->getColorView()) {
            RealisticMaterialAsset& realistic = realisticOf(material);
            realistic.channels.diffuse.color = colourOf(colour->getDiffuse());
            // Reflection and transparency are colours in the legacy shader but single numbers
            // here, so their mean is taken.
            realistic.channels.reflectance.value = meanOf(colour->getReflection());
            realistic.channels.transmission.value = meanOf(colour->getTransparency());
            setFinite(realistic.channels.ior.value, colour->getRefractionIndex(), material);
            // Blur runs against glossiness on a scale of 1000: a blur of 250 gives 0.75, and 1000
            // gives 0.
            setFinite(realistic.channels.glossiness.value, (1000.0 - colour->getBlur()) / 1000.0, material);
            showChannels(material, realistic);
            return;
        }
        if (const ISlnTransparentView* transparent = node->getTransparentView()) {
            RealisticMaterialAsset& realistic = realisticOf(material);
            // The transparent view supplies one value, the transmission; the other channels are
            // fixed so that nothing from an earlier model remains in them.
            realistic.channels.diffuse.color = glm::vec3(0.0f);
            realistic.channels.reflectance.value = 0.0;
            setFinite(realistic.channels.transmission.value, transparent->getValue(), material);
            realistic.channels.ior.value = 1.0;
            realistic.channels.glossiness.value = 0.0;
            showChannels(material, realistic);
            return;
        }
        if (const ISlnImageView* image = node->getImageView()) {
            convertImageMaterial(*image, material);
            return;
        }
        if (node->getChildCount() <= 0) {
            return;
        }
        node = node->getChild(0);
    }
}

void SlnAssetImporter::convertStandardMaterial(const ISlnStandardMaterialView& view, MaterialAsset& material,
                                               int depth) {
    const ISlnTCENode* own = view.getNode();
    if (own != nullptr && own->getChildCount() > 0) {
        // The child goes first and sets the base values; the textures below are then laid over
        // them.
        convertShaderNode(own->getChild(0), material, depth);
    }
    RealisticMaterialAsset& realistic = realisticOf(material);
    // Without an active texture the material keeps what the child gave it, or the defaults of the
    // realistic model.
    if (!view.hasTexture() || !view.isTextureOn()) {
        return;
    }
    const Uri diffuse = textureUri(view.getMapURL(eSlnMapDiffuse));
    Uri transparency = textureUri(view.getMapURL(eSlnMapTransparency));
    // The lookup gives null when the map has no texture asset, which the conditions below take as
    // no map.
    const auto diffuseTexture = std::dynamic_pointer_cast<TextureAsset>(findAsset(diffuse));
    std::shared_ptr<TextureAsset> transparencyTexture =
        std::dynamic_pointer_cast<TextureAsset>(findAsset(transparency));
    const std::uint8_t opacity = view.getTransparencyColor().c1;
    // The alpha of the diffuse map counts when the map was loaded, has an alpha channel and the
    // material asks for it.
    const bool alphaAsTransparency =
        diffuseTexture != nullptr && diffuseTexture->hasAlphaChannel() && view.isAlphaAsTransparency();
    // The texture of a transparency map is shared by every material that names its file: it is
    // changed (the diffuse map's alpha, the material's weight) only in a copy of this material.
    if (alphaAsTransparency || (transparencyTexture != nullptr && opacity != 0)) {
        // At least one of the two textures exists here, as transparencyCopy() requires: alpha use
        // implies a diffuse texture, and the other case a transparency map.
        transparencyTexture = transparencyCopy(transparencyTexture, diffuseTexture);
        transparency = transparencyTexture == nullptr ? Uri() : transparencyTexture->descriptor().uri;
    }
    if (alphaAsTransparency && transparencyTexture != nullptr) {
        // Works on the copy made above, so the image shared with other materials stays untouched.
        utils::makeTransparencyTexture(transparencyTexture, diffuseTexture);
    }
    realistic.channels.diffuse.texture = diffuse;
    realistic.channels.transmission.texture = transparency;
    realistic.channels.reflectance.texture = textureUri(view.getMapURL(eSlnMapReflection));
    realistic.channels.glossiness.texture = textureUri(view.getMapURL(eSlnMapGlossiness));
    realistic.channels.bump = textureUri(view.getMapURL(eSlnMapBump));

    // The weight goes to one place: into the pixels of the transparency texture when there is one,
    // otherwise into the channel value. A weight of 51 without a texture gives a transmission of
    // 0.2.
    if (opacity == 0) {
        realistic.channels.transmission.value = 0.0;
    } else if (transparencyTexture != nullptr) {
        utils::fadeTexture(transparencyTexture, opacity);
    } else {
        realistic.channels.transmission.value = opacity / 255.0;
    }
    showChannels(material, realistic);

    auto& settings = static_cast<TextureSettingsComponent&>(material);
    // With mapping code 6 the legacy sizes are not read. Otherwise U and V are set separately, so
    // an unusable size on one axis leaves the other axis unaffected.
    if (view.getMappingCode() != 6) {
        if (const auto u = textureScale(view.getUSize())) {
            settings.scale.x = *u;
        }
        if (const auto v = textureScale(view.getVSize())) {
            settings.scale.y = *v;
        }
    }
    if (view.isMirroredU()) {
        settings.scale.x = -settings.scale.x;
    }
    if (view.isMirroredV()) {
        settings.scale.y = -settings.scale.y;
    }
}

// For a shader that is just images: neutral channel values first, then a texture for each map that
// names a file. A map without a file gets an empty URI.
void SlnAssetImporter::convertImageMaterial(const ISlnImageView& view, MaterialAsset& material) {
    RealisticMaterialAsset& realistic = realisticOf(material);
    realistic.channels.diffuse.color = glm::vec3(0.5f);
    realistic.channels.reflectance.value = 0.0;
    realistic.channels.transmission.value = 0.0;
    realistic.channels.ior.value = 1.0;
    realistic.channels.glossiness.value = 0.0;
    realistic.channels.diffuse.texture = textureUri(view.getMapURL(eSlnMapDiffuse));
    realistic.channels.transmission.texture = textureUri(view.getMapURL(eSlnMapTransparency));
    realistic.channels.reflectance.texture = textureUri(view.getMapURL(eSlnMapReflection));
    realistic.channels.glossiness.texture = textureUri(view.getMapURL(eSlnMapGlossiness));
    realistic.channels.bump = textureUri(view.getMapURL(eSlnMapBump));
    showChannels(material, realistic);
    // Same rule as for the standard material, but the size comes from the image's width and
    // height.
    if (view.getMappingCode() != 6) {
        auto& settings = static_cast<TextureSettingsComponent&>(material);
        if (const auto u = textureScale(view.getTextureWidth())) {
            settings.scale.x = *u;
        }
        if (const auto v = textureScale(view.getTextureHeight())) {
            settings.scale.y = *v;
        }
    }
}

std::shared_ptr<TextureAsset>
SlnAssetImporter::transparencyCopy(const std::shared_ptr<TextureAsset>& map,
                                   const std::shared_ptr<TextureAsset>& diffuse) {
    // The copy is named after the map, or after the diffuse texture when there is no map. Both
    // being null is not allowed, since the name is read from the one chosen.
    const std::shared_ptr<TextureAsset>& named = map != nullptr ? map : diffuse;
    auto copy = makeAsset<TextureAsset>(AssetType::Texture, named->descriptor().name + "_alpha", true);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->setRef("");
    // Without a map the copy starts with no image; convertStandardMaterial() then fills it from
    // the diffuse map.
    if (map != nullptr) {
        copy->setImage(map->size(), map->data(), map->format());
    }
    return copy;
}

// Writes a channel when the value is a number. Otherwise the channel keeps what it holds and the
// journal names the material.
void SlnAssetImporter::setFinite(double& channel, double value, const MaterialAsset& material) {
    if (std::isfinite(value)) {
        channel = value;
        return;
    }
    logger().warning(kImportFailed,
                     "The material {} has a value that is not a finite number: it keeps its default",
                     material.descriptor().name);
}

// Returns an empty URI when the map names no file or the importer gives no texture, so callers can
// assign the result directly.
Uri SlnAssetImporter::textureUri(const char* url) {
    const std::optional<std::string> path = mediaPath(url);
    if (!path) {
        return {};
    }
    return requestTextureAsset(*path).value_or(Uri());
}

bool SlnAssetImporter::importShader(std::uint32_t /*index*/) {
    ISlnList<ISlnObject>* objects = manager()->getObjects();
    // A shader file must hold exactly one object with exactly one material; any other count fails
    // the step.
    ISlnObject* object = countOf(objects) == 1 ? objects->getItem(0) : nullptr;
    ISlnList<ISlnMaterial>* materials = object == nullptr ? nullptr : object->getMaterials();
    ISlnMaterial* material = countOf(materials) == 1 ? materials->getItem(0) : nullptr;
    if (material == nullptr) {
        logger().debug("Wrong nb objects");
        return false;
    }
    static_cast<void>(convertMaterial(*material));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lights, heliodons and views.

bool SlnAssetImporter::importLight(std::uint32_t index) {
    if (index >= m_scene->getUsedLightCount()) {
        return true;
    }
    QrSln::ISlnLoaderLight* used = m_scene->getUsedLight(index);
    ISlnLight* light = used->getLight();
    if (light == nullptr) {
        return true;
    }
    const std::string name = nameOf(light);
    const CSlnColor colour = light->getColor();
    const CSlnPoint legacyPosition = used->getPosition();
    const CSlnPoint legacyTarget = used->getTarget();
    // The legacy power is divided by 1000, so 1500 becomes an intensity of 1.5.
    const double intensity = light->getPower() / 1000.0;
    // The legacy light gives half of its cone: 30 becomes 60. A point light shines all around and
    // takes 360.
    const double angle = light->getKind() == ISlnLight::ePoint ? 360.0 : 2.0 * light->getHalfAngle();
    // Checked before the definition is made, so a refused light leaves no asset behind. The
    // intensity and the angle are tested here because they are narrowed to float below.
    if (!isHoldable(legacyPosition) || !isHoldable(legacyTarget) || !isHoldable(intensity) ||
        !isHoldable(angle)) {
        logger().warning(kImportFailed, "The light {} has values that are not finite numbers: it is left out",
                         name);
        return true;
    }
    const glm::vec3 position = toVec3(legacyPosition);
    const glm::vec3 target = toVec3(legacyTarget);

    const auto definition = makeAsset<LightDefinitionAsset>(AssetType::LightDefinition, name, false);
    definition->enabled = light->isEnabled();
    definition->color = colourOf(colour);
    definition->intensity = static_cast<float>(intensity);
    definition->angle = static_cast<float>(angle);

    foundation::Uid parent;
    // A light owned by an instance hangs under that instance's node, and its groups are then not
    // consulted, even if the node is not found. Otherwise the first light group decides. Both
    // lookups need the step that registers the parent to have run before.
    if (ISlnObjectInstance* owner = used->getOwner()) {
        if (const auto found = m_nodes.find(hexOf(idOf(owner))); found != m_nodes.end()) {
            parent = found->second;
        }
    } else if (const CSlnUUID* group = itemOf(light->getLightGroupIds(), 0)) {
        // A light without light group stays at the top of the scene graph.
        if (const auto found = m_groups.find(hexOf(*group)); found != m_groups.end()) {
            parent = found->second;
        }
    }
    m_sceneGraph->targetedNodes[definition->descriptor().uri].push_back(
        {name, parent, foundation::Uid::generate(), position, target});
    logger().debug("ligth n°{} : name [{}] color [RGB({},{},{})] position [X:{}, Y:{}, Z:{}] target [X:{}, Y:{}, Z:{}]",
                   index + 1, name, colour.c1, colour.c2, colour.c3, position.x, position.y, position.z, target.x,
                   target.y, target.z);
    return true;
}

// A missing entry is passed over without failing the import. The record goes into the
// configuration, where views later find it by name.
bool SlnAssetImporter::importHeliodon(std::uint32_t index) {
    ISlnHeliodon* heliodon = itemOf(manager()->getHeliodons(), index);
    if (heliodon == nullptr) {
        return true;
    }
    const std::string name = nameOf(heliodon);
    logger().debug("heliodon n°{} : name [{}]", index + 1, name);
    m_configuration->addHeliodon(makeHeliodonRecord(*heliodon, name));
    // The document has one north angle, taken from the first heliodon and only in mode 2. Its sign
    // is turned: a legacy angle of 30 becomes -30 and is stored as 330.
    if (index == 0 && heliodon->getMode() == 2) {
        m_configuration->northAngle = wrapDegrees(-heliodon->getNorthAngle());
    }
    return true;
}

FileConfigAsset::HeliodonRecord SlnAssetImporter::makeHeliodonRecord(ISlnHeliodon& heliodon, const std::string& name) {
    FileConfigAsset::HeliodonRecord record;
    record.name = name;
    logger().debug("Create environment : name [{}]", name);
    switch (heliodon.getMode()) {
    // Modes 0 and 1 both become Manual, 2 becomes DateTime, and other values give None.
    case 0:
        logger().debug("Environment mode[kManualPosition] : Manual");
        record.mode = HeliodonMode::Manual;
        break;
    case 1:
        logger().debug("Environment mode[k45Degree] : Manual");
        record.mode = HeliodonMode::Manual;
        break;
    case 2:
        logger().debug("Environment mode : DateTime");
        record.mode = HeliodonMode::DateTime;
        break;
    default:
        record.mode = HeliodonMode::None;
        break;
    }
    // Without a date the record keeps its default date and time.
    if (ISlnTime* date = heliodon.getDate()) {
        record.date = Date{date->getDay(), date->getMonth(), date->getYear()};
        const std::int32_t hours = date->getHour();
        record.time = Time{heliodon.getDaylightSaving() ? hours - 1 : hours, date->getMinute(), 0};
        logger().debug("Environment date : {}/{}/{}  Time {}:{}", date->getDay(), date->getMonth(), date->getYear(),
                       hours, date->getMinute());
    }
    // The zenith angle is measured down from straight above, the elevation up from the horizon: a
    // zenith of 60 degrees gives an elevation of 30.
    const double elevation = 90.0 - heliodon.getSunZenith() * kSlnDegreesPerRadian;
    // The zero direction is shifted by a quarter turn. A legacy azimuth of -180 degrees becomes
    // -90 here and is stored as 270.
    const double azimuth = heliodon.getSunAzimuth() * kSlnDegreesPerRadian + 90.0;
    if (!std::isfinite(elevation) || !std::isfinite(azimuth) || !std::isfinite(heliodon.getNorthAngle())) {
        // The sun keeps the record's default position, the north its default angle.
        logger().warning(
            kImportFailed,
            "The heliodon {} has values that are not finite numbers: they are left at their defaults", name);
    }
    // The two angles are handled separately, so one bad value does not cost the other.
    if (std::isfinite(elevation)) {
        record.sun.elevation = elevation;
    }
    if (std::isfinite(azimuth)) {
        record.sun.azimuth = wrapDegrees(azimuth);
    }
    logger().debug("SunPosition : elevation [{}] azimuth [{}]", record.sun.elevation, record.sun.azimuth);
    return record;
}

// Searches the records of the configuration by name, and the first match wins. Heliodons must have
// been imported before the views that name them; no settings or no match gives -1.
std::int32_t SlnAssetImporter::heliodonIndex(ISlnViewSettings* settings) const {
    if (settings == nullptr) {
        return -1;
    }
    const std::string wanted = textOf(settings->getHeliodonName());
    const auto& records = m_configuration->heliodons;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].name == wanted) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::vector<foundation::Uid> SlnAssetImporter::excludedGroups(ISlnViewSettings* settings) const {
    // Compares by text, because the keys of m_groups are the hexadecimal form of the identifiers.
    // A null list contains nothing.
    const auto listed = [](ISlnList<CSlnUUID>* list, const std::string& key) {
        for (int i = 0; i < countOf(list); ++i) {
            const CSlnUUID* id = list->getItem(i);
            if (id != nullptr && hexOf(*id) == key) {
                return true;
            }
        }
        return false;
    };
    std::vector<foundation::Uid> excluded;
    for (const auto& [key, id] : m_groups) {
        // The settings list what a view shows, and the record wants what it hides. With groups A,
        // B and C and only B listed, A and C are returned; without settings every known group is.
        if (settings == nullptr ||
            (!listed(settings->getLightGroupIds(), key) && !listed(settings->getLayerIds(), key))) {
            excluded.push_back(id);
        }
    }
    return excluded;
}

bool SlnAssetImporter::importPerspectiveViews(std::uint32_t /*index*/) {
    const int views = countOf(manager()->getViews());
    logger().debug("nbPersView [{}]", views);
    // A scene without perspective views fails this step, whereas importPanoramaViews() accepts a
    // scene without panoramas.
    if (views == 0) {
        logger().error(kNoView, "No view found!");
        return false;
    }
    // The count is known only now, so the cameras become a step of their own with one pass per
    // view.
    queue(kCameraStep, &SlnAssetImporter::importCamera, views);
    return true;
}

bool SlnAssetImporter::importCamera(std::uint32_t index) {
    ISlnView* view = itemOf(manager()->getViews(), index);
    if (view == nullptr) {
        return true;
    }
    FileConfigAsset::ViewRecord record;
    record.name = nameOf(view);
    // Tested before the conversion to float. A refused view is skipped with a warning and the step
    // still succeeds.
    if (!isHoldable(view->getEye()) || !isHoldable(view->getTarget()) || !std::isfinite(view->getFocal())) {
        logger().warning(kImportFailed, "The view {} has values that are not finite numbers: it is left out",
                         record.name);
        return true;
    }
    record.position = toVec3(view->getEye());
    record.target = toVec3(view->getTarget());
    record.fieldOfView = view->getFocal();
    // No heliodon (-1) is kept as the index past every record.
    record.heliodon = static_cast<std::uint32_t>(heliodonIndex(view->getSettings()));
    // The view that is current in the legacy file is the one stored as locked.
    record.lock = view->isCurrent();
    record.type = RenderType::Perspective;
    record.hidden = excludedGroups(view->getSettings());
    record.output = viewPicturePath(record.name, logger(), kImportFailed);
    m_configuration->addView(record);
    logger().debug("camera n°{} : name [{}] position [X:{}, Y:{}, Z:{}] target [X:{}, Y:{}, Z:{}] focal [{}]", index + 1,
                   record.name, record.position.x, record.position.y, record.position.z, record.target.x,
                   record.target.y, record.target.z, record.fieldOfView);
    return true;
}

bool SlnAssetImporter::importPanoramaViews(std::uint32_t /*index*/) {
    const int panoramas = countOf(manager()->getPanoramaViews());
    logger().debug("nbPanoView [{}]", panoramas);
    // An empty list queues nothing.
    queue(kPanoramaStep, &SlnAssetImporter::importPanorama, panoramas);
    return true;
}

// One panorama becomes one view per station, sharing direction, focal value, heliodon and hidden
// groups.
bool SlnAssetImporter::importPanorama(std::uint32_t index) {
    ISlnPanoramaView* panorama = itemOf(manager()->getPanoramaViews(), index);
    if (panorama == nullptr) {
        return true;
    }
    const std::string name = nameOf(panorama);
    if (!isHoldable(panorama->getDirection()) || !std::isfinite(panorama->getFocal())) {
        logger().warning(kImportFailed,
                         "The panorama {} has values that are not finite numbers: it is left out", name);
        return true;
    }
    const glm::vec3 direction = toVec3(panorama->getDirection());
    // Looked up once before the loop, since the settings belong to the panorama and not to its
    // stations.
    const std::int32_t heliodon = heliodonIndex(panorama->getSettings());
    const std::vector<foundation::Uid> hidden = excludedGroups(panorama->getSettings());
    ISlnList<ISlnPanoramaNode>* nodes = panorama->getNodes();
    for (int j = 0; j < countOf(nodes); ++j) {
        const ISlnPanoramaNode* node = nodes->getItem(j);
        if (node == nullptr) {
            continue;
        }
        // The stations of a panorama carry no names of their own: they are numbered from 1.
        FileConfigAsset::ViewRecord record;
        record.name = name + "-" + std::to_string(j + 1);
        record.position = toVec3(node->getPosition());
        record.target = record.position + direction;
        if (!isHoldable(node->getPosition()) || !isFiniteValue(record.target)) {
            logger().warning(kImportFailed,
                             "The view {} has values that are not finite numbers: it is left out",
                             record.name);
            continue;
        }
        record.fieldOfView = panorama->getFocal();
        // As for cameras, -1 becomes the largest unsigned value and so matches no record.
        record.heliodon = static_cast<std::uint32_t>(heliodon);
        record.lock = false;
        record.type = RenderType::Panorama;
        record.hidden = hidden;
        record.output = viewPicturePath(record.name, logger(), kImportFailed);
        m_configuration->addView(record);
        logger().debug("panoView n°{},{} : name [{}] position [X:{}, Y:{}, Z:{}] target [X:{}, Y:{}, Z:{}] focal [{}]",
                       index + 1, j + 1, record.name, record.position.x, record.position.y, record.position.z,
                       record.target.x, record.target.y, record.target.z, record.fieldOfView);
    }
    return true;
}

} // namespace quorin::dawn
