/*
 * Makes and deletes the kit's atlases, geometries and geometry instances, and prepares and runs
 * the global-illumination bake. The entry points that take an object check it against the live
 * registry first, then create or destroy through the same registry, reporting problems through
 * fail(). Loading an atlas runs from a wide path through pathOf to AtlasImpl::parse, and the
 * outputs are filled only once the text has parsed. The bake gathers its settings from the planet
 * and the world, runs without holding the mutex, and hands its irradiance volume to the planet. A
 * flag under that mutex admits one bake at a time, and an atomic carries the stop request.
 */
#include "AssetManagerImpl.h"

#include "AtlasImpl.h"
#include "GIBaker.h"
#include "GeometryImpl.h"
#include "GeometryInstanceImpl.h"
#include "KitAccess.h"
#include "PlanetImpl.h"
#include "ShapeWalk.h"
#include "WorldImpl.h"
#include "core/FrameGate.h"

#include "RED/IMeshShape.h"
#include "RED/IShape.h"
#include "RED/ITransformShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ART::detail {

namespace {
// Atlas files are small; anything larger is not one.
constexpr std::uintmax_t maximumAtlasBytes = 1u << 20;
constexpr double eyeHeight = 1.5;
// Outdoors the sample grid reaches at least this many spacings from the reference point on each
// side, so a spacing of 2 gives 20 units each way.
constexpr double referenceRadiusInSpacings = 10.0;

// Callers may pass no callback, so the null test sits here and not at each call.
void report(PROGRESS_CALLBACK progress, void* userData, const char* message, float fraction) {
    if (progress) {
        progress(message, userData, fraction);
    }
}

// Whether a backdrop (the ground the scene stands on) holds the leaf.
bool belowBackdrop(const WalkedLeaf& leaf) {
    // The path holds the shapes above the leaf, so one backdrop transform anywhere on it marks the
    // leaf as ground.
    return std::any_of(leaf.path.begin(), leaf.path.end(), [](RED::Object* shape) {
        const auto* transform = shape->As<RED::ITransformShape>();
        return transform != nullptr && transform->IsBackdrop();
    });
}

// Bounds of root's mesh vertices in planet space, backdrops left out; false when there is none.
bool boundsOf(RED::Object* root, RED::Vector3& low, RED::Vector3& high) {
    // Until the first vertex is met, low and high hold nothing usable: that vertex sets both, and
    // later ones only widen them. A caller must not read them when the result is false.
    bool any = false;
    walkShapes(root, RED::LayerSet::ALL_LAYERS, RED::Matrix::IDENTITY, [&](const WalkedLeaf& leaf) {
        if (belowBackdrop(leaf)) {
            return;
        }
        const auto* mesh = leaf.leaf->As<RED::IMeshShape>();
        const float* positions = nullptr;
        int components = 0;
        RED::MESH_FORMAT format = RED::MFT_ZERO;
        int count = 0;
        if (!mesh || mesh->GetArray(positions, components, format, RED::MCL_VERTEX) != RED_OK || !positions ||
            components < 3 || mesh->GetVerticesCount(count) != RED_OK) {
            return;
        }
        for (int v = 0; v < count; ++v) {
            // The stride is the mesh's own component count, which may exceed 3; only the first
            // three are read as x, y and z.
            const float* p = positions + std::size_t(v) * std::size_t(components);
            const RED::Vector3 w = leaf.world.TransformPoint({p[0], p[1], p[2]});
            low = any ? RED::Vector3(std::min(low._x, w._x), std::min(low._y, w._y), std::min(low._z, w._z))
                      : w;
            high =
                any ? RED::Vector3(std::max(high._x, w._x), std::max(high._y, w._y), std::max(high._z, w._z))
                    : w;
            any = true;
        }
    });
    return any;
}

// A path given as wide characters (UTF-32 on this platform, UTF-16 where wchar_t has 16 bits)
// as the UTF-8 bytes the file system takes.
std::filesystem::path pathOf(const wchar_t* wide) {
    // Each code point is encoded by hand into one to four bytes. U+00E9, for example, falls in the
    // two-byte range and becomes C3 A9.
    std::string bytes;
    for (const wchar_t* c = wide; *c; ++c) {
        auto code = static_cast<std::uint32_t>(*c);
        if constexpr (sizeof(wchar_t) == 2) {
            // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600. Reading c[1] stays inside the string, because at the last
            // character it is the terminating zero, which fails the range test.
            if (code >= 0xD800 && code < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(c[1]) - 0xDC00);
                ++c;
            }
        }
        // Halves of a surrogate pair that found no partner arrive here too, since they have no
        // valid UTF-8 form.
        if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            code = 0xFFFD; // not a character: the replacement character names no file
        }
        if (code < 0x80) {
            bytes += char(code);
        } else if (code < 0x800) {
            bytes += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
        } else if (code < 0x10000) {
            bytes +=
                {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
        } else {
            bytes += {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)),
                      char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
        }
    }
    return std::filesystem::path(bytes);
}

std::string utf8(const std::filesystem::path& file) {
    // u8string yields char8_t, which does not convert to std::string, so the bytes are copied one
    // by one for use in messages.
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

RED::Color environmentSky() {
    // Without an environment the bake still needs a sky, and plain white stands in.
    const PlanetImpl& earth = PlanetImpl::instance();
    return earth.GetEnvironment() ? earth.skyRadiance() : RED::Color::WHITE;
}
} // namespace

AssetManagerImpl& AssetManagerImpl::instance() {
    // Lives as long as the program: the kit's singletons are never deleted.
    static AssetManagerImpl* manager = new AssetManagerImpl();
    return *manager;
}

RED_RC AssetManagerImpl::LoadAtlas(RED::Object*& atlas, std::vector<AtlasCamera>& cameras, void*,
                                   const wchar_t* path, PROGRESS_CALLBACK progress, void* userData) {
    RED_KIT_ENTRY();
    // The outputs are emptied before the first check, so a failed load leaves a null atlas and no
    // cameras.
    atlas = nullptr;
    cameras.clear();
    if (!path || !*path) {
        return fail(RED_BAD_PARAM, "ART::IAssetManager::LoadAtlas: no file");
    }
    const std::filesystem::path file = pathOf(path);
    report(progress, userData, "Loading atlas", 0.0f);
    std::error_code error;
    // The overload with an error code reports a missing file through it and does not throw. The
    // size is known before a byte is read, so an oversized file is refused without loading it.
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error) {
        return fail(RED_FILE_NOT_FOUND, "ART::IAssetManager::LoadAtlas: cannot read " + utf8(file));
    }
    if (bytes > maximumAtlasBytes) {
        return fail(RED_FILE_DATA_ERROR, "ART::IAssetManager::LoadAtlas: " + utf8(file) + " is too large");
    }
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    // A file that could be measured may still fail to open, which shows here as a failed stream.
    // An empty file passes this point and is refused by parse for its missing header.
    if (!stream) {
        return fail(RED_FILE_NOT_FOUND, "ART::IAssetManager::LoadAtlas: cannot read " + utf8(file));
    }
    // Parsing goes into locals, since parse may have filled part of them by the time it meets a
    // bad line.
    RED::Color ground;
    std::vector<AtlasCamera> found;
    std::string reason;
    if (!AtlasImpl::parse(text.str(), ground, found, reason)) {
        return fail(RED_FILE_DATA_ERROR, "ART::IAssetManager::LoadAtlas: " + utf8(file) + ": " + reason);
    }
    // The atlas takes its cameras from found before the next line moves them out to the caller; in
    // the other order it would be made with none.
    atlas = static_cast<IAtlas*>(Registry::instance().make<AtlasImpl>(ground, found));
    cameras = std::move(found);
    report(progress, userData, "Loading atlas", 1.0f);
    return RED_OK;
}

RED_RC AssetManagerImpl::CreateAtlas(RED::Object*& atlas, const RED::Color& groundColor) {
    RED_KIT_ENTRY();
    // No cameras are given, so the atlas has an empty camera list.
    atlas = static_cast<IAtlas*>(Registry::instance().make<AtlasImpl>(groundColor));
    return RED_OK;
}

RED_RC AssetManagerImpl::DeleteAtlas(RED::ObjectRef atlas) {
    RED_KIT_ENTRY();
    RED::Object* raw = atlas.get();
    // Liveness comes first: the dynamic_cast reads the object, which must not happen once it has
    // been destroyed.
    if (!isLive(raw) || !dynamic_cast<AtlasImpl*>(raw)) {
        return fail(RED_INVALID_OBJECT, "ART::IAssetManager::DeleteAtlas: not a live atlas");
    }
    Registry::instance().destroy(raw);
    return RED_OK;
}

RED_RC AssetManagerImpl::CreateGeometry(RED::Object*& geometry, RED::ObjectRef root,
                                        const RED::LayerSet& layers,
                                        const std::vector<std::string>& excludedNames,
                                        const std::unordered_map<std::string, std::string>& idToNames,
                                        bool mergeMeshes) {
    RED_KIT_ENTRY();
    geometry = nullptr;
    RED::Object* source = root.get();
    if (!isLive(source) || !source->As<RED::IShape>()) {
        return fail(RED_INVALID_OBJECT, "ART::IAssetManager::CreateGeometry: not a live shape");
    }
    // Merging is refused outright so that a caller who asked for it does not take an unmerged
    // geometry for a merged one.
    if (mergeMeshes) {
        return fail(RED_NOT_IMPLEMENTED, "ART::IAssetManager::CreateGeometry: meshes are not merged");
    }
    auto* made = Registry::instance().make<GeometryImpl>();
    // The geometry is registered before it is built, so a failed build has to destroy it again.
    // The caller then gets build's own code and a null geometry.
    if (const RED_RC rc = made->build(source, layers, excludedNames, idToNames); rc != RED_OK) {
        Registry::instance().destroy(made);
        return rc;
    }
    geometry = static_cast<IGeometry*>(made);
    return RED_OK;
}

RED_RC AssetManagerImpl::CreateGeometryInstance(RED::Object*& instance, RED::ObjectRef geometry) {
    RED_KIT_ENTRY();
    instance = nullptr;
    auto* source = dynamic_cast<GeometryImpl*>(geometry.get());
    if (!source || !isLive(geometry.get())) {
        return fail(RED_INVALID_OBJECT, "ART::IAssetManager::CreateGeometryInstance: not a live geometry");
    }
    // The instance is built from a reference to its source geometry, which is why the source must
    // be live at this point.
    instance = static_cast<IGeometry*>(Registry::instance().make<GeometryInstanceImpl>(*source));
    return RED_OK;
}

RED_RC AssetManagerImpl::DeleteGeometry(RED::ObjectRef geometry) {
    RED_KIT_ENTRY();
    RED::Object* raw = geometry.get();
    // Both source geometries and their instances are deleted through this one call.
    if (!isLive(raw) || (!dynamic_cast<GeometryImpl*>(raw) && !dynamic_cast<GeometryInstanceImpl*>(raw))) {
        return fail(RED_INVALID_OBJECT, "ART::IAssetManager::DeleteGeometry: not a live geometry");
    }
    // An instance is taken out of the planet before it is destroyed, so that the planet is not
    // left holding a deleted object.
    if (dynamic_cast<GeometryInstanceImpl*>(raw)) {
        PlanetImpl::instance().RemoveGeometry(raw);
    }
    Registry::instance().destroy(raw);
    return RED_OK;
}

RED_RC AssetManagerImpl::GenerateGIFilteringPositions(GIFilteringPositions& positions,
                                                      const RED::Vector3& reference, bool indoor,
                                                      RED::ObjectRef root, double spacing,
                                                      double groundAltitude) {
    RED_KIT_ENTRY();
    positions = GIFilteringPositions{};
    // Written as !(spacing > 0.0) so that NaN is refused along with zero and negative values;
    // infinity needs the separate test.
    if (!isLive(root.get()) || !root.get()->As<RED::IShape>() || !(spacing > 0.0) ||
        !std::isfinite(spacing)) {
        return fail(RED_BAD_PARAM, "ART::IAssetManager::GenerateGIFilteringPositions: no root or no spacing");
    }
    RED::Vector3 low, high;
    if (!boundsOf(root.get(), low, high)) {
        return RED_NOTHING_CHANGED;
    }
    // Indoors the grid keeps to the scene's bounds. Outdoors it is widened in x and y, never
    // narrowed, to take in the surroundings of the reference point; z stays as it was.
    if (!indoor) {
        const double reach = spacing * referenceRadiusInSpacings;
        low = {std::min(low._x, reference._x - reach), std::min(low._y, reference._y - reach), low._z};
        high = {std::max(high._x, reference._x + reach), std::max(high._y, reference._y + reach), high._z};
    }
    positions.low = low;
    positions.high = high;
    // Both ends count when the length is a multiple of the spacing: a width of 7 at spacing 2
    // gives floor(3.5) + 1 = 4 columns, at 0, 2, 4 and 6 from the low edge.
    const double columns = std::floor((high._x - low._x) / spacing) + 1.0;
    const double rows = std::floor((high._y - low._y) / spacing) + 1.0;
    // The product is compared as doubles, before the conversions to int below, so a tiny spacing
    // cannot overflow the counts. On this failure the bounds are already set, but there are no
    // positions.
    if (columns * rows > GIFilteringPositions::maximumCount) {
        std::ostringstream text;
        text << "ART::IAssetManager::GenerateGIFilteringPositions: a spacing of " << spacing
             << " is too small for a scene of " << (high._x - low._x) << " x " << (high._y - low._y);
        return fail(RED_BAD_PARAM, text.str());
    }
    // Indoor samples lie halfway up the scene's bounds, outdoor ones at eye height above the given
    // ground.
    const double height = indoor ? (low._z + high._z) * 0.5 : groundAltitude + eyeHeight;
    // The order is row by row: x runs fastest, so sample (i, j) is at index j * columns + i.
    for (int j = 0; j < int(rows); ++j) {
        for (int i = 0; i < int(columns); ++i) {
            positions.positions.emplace_back(low._x + i * spacing, low._y + j * spacing, height);
        }
    }
    positions.spacing = spacing;
    return RED_OK;
}

RED_RC AssetManagerImpl::GenerateGeometryGICache(
    GICacheList& giCaches, GICacheList& giCachesBakedLights, AOCacheList& aoCaches,
    std::vector<float>& groundAo, std::vector<RED::Color>& groundBc, RED::ObjectRef root,
    const RED::LayerSet& layers, const GIFilteringPositions&, const GIFilteringPositions&,
    const std::vector<RED::Object*>&, const std::vector<RED::Object*>&,
    const std::vector<RED::Object*>& bakedLightsFull, const std::vector<RED::Object*>& bakedLightsIndirect,
    const std::vector<RED::Object*>& bakedLightsShared, bool hasGround, const RED::Color& groundColor,
    double groundAltitude, int, int lightsRate, int hemiRate, int, int, int, double, bool directLighting,
    const RED::Vector3& sunDirection, GI_PROGRESS_CALLBACK progress, void* userData) {
    RED_KIT_ENTRY();
    // Results of an earlier bake are dropped before the checks, so every failure returns empty
    // lists.
    giCaches.clear();
    giCachesBakedLights.clear();
    aoCaches.clear();
    groundAo.clear();
    groundBc.clear();
    if (!isLive(root.get()) || !root.get()->As<RED::IShape>()) {
        return fail(RED_INVALID_OBJECT, "ART::IAssetManager::GenerateGeometryGICache: not a live shape");
    }
    {
        // Testing and setting m_baking under one lock lets a single caller through. The stop flag
        // is cleared in the same section, so a request left from an earlier bake does not end this
        // one, while a stop that sees m_baking set comes after the clearing.
        const std::lock_guard lock(m_bakeMutex);
        if (m_baking) {
            return fail(RED_WORKFLOW_ERROR, "ART::IAssetManager::GenerateGeometryGICache: a bake is running");
        }
        m_baking = true;
        m_stop.store(false);
    }
    BakeSettings settings;
    // Two skies are kept: the surface caches use the environment's plain radiance, the probe
    // volume the sky at the world's intensity, or the world's ambient sky when there is no
    // environment.
    settings.sky = environmentSky();
    const WorldImpl& world = WorldImpl::instance();
    settings.volumeSky = PlanetImpl::instance().GetEnvironment()
                             ? RED::Color(settings.sky.R * world.environmentIntensity(),
                                          settings.sky.G * world.environmentIntensity(),
                                          settings.sky.B * world.environmentIntensity())
                             : world.ambientSky();
    settings.directLighting = directLighting;
    settings.sunDirection = sunDirection;
    // The sun lights the bake as it lights the world's view.
    settings.sunColor = PlanetImpl::instance().sunColor();
    settings.hasGround = hasGround;
    settings.groundColor = groundColor;
    settings.groundAltitude = groundAltitude;
    settings.hemisphereRays = hemiRate;
    settings.lightRays = lightsRate;
    // The three lists are joined, as the baker asks only whether a light is in the list, not how
    // it was to be baked.
    for (const auto* list : {&bakedLightsFull, &bakedLightsIndirect, &bakedLightsShared}) {
        settings.bakedLights.insert(settings.bakedLights.end(), list->begin(), list->end());
    }
    settings.progress = progress;
    settings.userData = userData;
    BakeResult result;
    // The mutex is not held here. Otherwise StopGenerateGeometryGICache would wait for the bake it
    // is meant to end.
    const RED_RC rc = bakeGlobalIllumination(root.get(), layers, settings, m_stop, result);
    {
        const std::lock_guard lock(m_bakeMutex);
        m_baking = false;
    }
    // After a stop or a failed start the result is empty, so these moves leave the lists empty and
    // the volume null; rc tells the caller which case it was.
    giCaches = std::move(result.giCaches);
    giCachesBakedLights = std::move(result.bakedLightCaches);
    aoCaches = std::move(result.aoCaches);
    groundAo = std::move(result.groundAo);
    groundBc = std::move(result.groundBc);
    // The world shows the bake from its next frame on; a stopped bake leaves none.
    PlanetImpl::instance().setIrradianceVolume(std::move(result.volume));
    return rc;
}

RED_RC AssetManagerImpl::StopGenerateGeometryGICache() {
    RED_KIT_ENTRY();
    const std::lock_guard lock(m_bakeMutex);
    // Without a running bake the request is not remembered: the next bake starts unstopped.
    if (!m_baking) {
        return RED_NOTHING_CHANGED;
    }
    // This only asks. The call returns at once, and the bake ends at its next look at the flag.
    m_stop.store(true);
    return RED_OK;
}

} // namespace ART::detail
