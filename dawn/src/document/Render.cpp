/*
 * Stores a render as an entity in the document's registry and reads and changes it through free
 * functions. Camera, environment and visibility configuration sit in counted link components, the
 * two flags are marker components, and the other values share one RenderDataComponent. Writes go
 * through the registry's guarded write or, for the flags, through the same steps by hand: check,
 * change, tell the RenderObservers, mark the document modified. The image width is worked out on
 * reading from the stored size and the linked camera's ratio. Output paths are compared in a
 * normalised form to keep two renders off one file.
 */
#include "document/Render.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Links.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/components/StateMarkers.h"
#include "document/observers/EntityObservers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <system_error>

namespace quorin::dawn {
namespace {

using CameraLink = LinkComponent<CameraComponent>;
using EnvironmentLink = LinkComponent<EnvironmentComponent>;
using ConfigurationLink = LinkComponent<VisibilityConfigComponent>;

using LinkNotice = void (RenderObserver::*)(entt::entity, entt::entity);

// "Hall (3)" gives "Hall"; a stem without a trailing number in brackets is kept whole.
std::string unnumberedStem(const std::string& stem) {
    // The shortest numbered ending, " (3)", has four characters.
    if (stem.size() < 4 || stem.back() != ')') {
        return stem;
    }
    const std::size_t open = stem.rfind(" (");
    // Requires at least one character between the brackets: in "Hall (3)" open is 4 and the
    // closing bracket is at 7, so 4 + 3 passes, while "Hall ()" is kept whole.
    if (open == std::string::npos || open + 3 > stem.size() - 1) {
        return stem;
    }
    for (std::size_t i = open + 2; i + 1 < stem.size(); ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char of
        // a non-ASCII name can have.
        if (std::isdigit(static_cast<unsigned char>(stem[i])) == 0) {
            return stem;
        }
    }
    return stem.substr(0, open);
}

// Checks for RenderComponent separately because guardedWrite only asks for the link component, not
// for the kind of entity that carries it. An unchanged target returns before relink, so its use
// count stays as it was.
template <typename Link>
bool setLink(Document& document, entt::entity entity, entt::entity target, LinkNotice notice) {
    Registry& registry = registryOf(document);
    if (!registry.all_of<RenderComponent>(entity) || !isLinkTarget(registry, target)) {
        return false;
    }
    return registry.guardedWrite<Link>(
        entity, false, false, [&](const Link& link) { return link.target == target; },
        [&](Link& link) { relink(link.target, document, target); },
        [&] { document.notify<RenderObserver>(notice, entity, target); });
}

// Field is a pointer to a member of RenderDataComponent, so one body serves each field. Value is
// deduced from both the value and the notice, which must therefore agree on the type.
template <typename Value, typename Field>
bool setData(Document& document, entt::entity entity, const Value& value, Field field,
             void (RenderObserver::*notice)(entt::entity, Value)) {
    return registryOf(document).guardedWrite<RenderDataComponent>(
        entity, false, false, [&](const RenderDataComponent& data) { return data.*field == value; },
        [&](RenderDataComponent& data) { data.*field = value; },
        [&] { document.notify<RenderObserver>(notice, entity, value); });
}

// The flags are marker components: present means set.
template <typename Marker>
bool setFlag(Document& document, entt::entity entity, bool value,
             void (RenderObserver::*notice)(entt::entity, bool)) {
    Registry& registry = registryOf(document);
    // The order counts: isWritable establishes that the entity is valid before its marker is
    // looked up. Refusing an equal value also guarantees that emplace below never meets an
    // existing marker, which EnTT does not allow.
    if (!registry.isWritable<RenderComponent>(entity, false) || registry.all_of<Marker>(entity) == value) {
        return false;
    }
    if (value) {
        registry.emplace<Marker>(entity);
    } else {
        registry.remove<Marker>(entity);
    }
    document.notify<RenderObserver>(notice, entity, value);
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    return true;
}

} // namespace

entt::entity createRender(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<RenderDataComponent>(entity);
    registry.emplace<CameraLink>(entity);
    registry.emplace<EnvironmentLink>(entity);
    registry.emplace<ConfigurationLink>(entity);
    registry.emplace<RenderComponent>(entity);
    // Comes last because the registry announces an entity when its ArchetypeComponent is
    // constructed; by then the data and links that observers may read have to be in place.
    emplaceArchetypeBase(document, entity, makeArchetypeName("Render-"), level);
    return entity;
}

// The result may be null or a soft-deleted camera, so test it before reading its components, as
// renderRatio does.
entt::entity renderCamera(const Document& document, entt::entity entity) {
    return registryOf(document).get<CameraLink>(entity).target;
}

entt::entity renderEnvironment(const Document& document, entt::entity entity) {
    return registryOf(document).get<EnvironmentLink>(entity).target;
}

entt::entity renderVisibilityConfig(const Document& document, entt::entity entity) {
    return registryOf(document).get<ConfigurationLink>(entity).target;
}

bool isQivonRender(const Document& document, entt::entity entity) {
    return registryOf(document).all_of<QivonComponent>(entity);
}

bool isRaytracedRender(const Document& document, entt::entity entity) {
    return registryOf(document).all_of<RaytracingComponent>(entity);
}

std::uint32_t renderHeight(const Document& document, entt::entity entity) {
    return registryOf(document).get<RenderDataComponent>(entity).height;
}

// Gives the stored numbers, where a width of 0 means none was given; renderWidth gives the width
// of the image itself.
RenderSize renderSize(const Document& document, entt::entity entity) {
    const auto& data = registryOf(document).get<RenderDataComponent>(entity);
    return {data.width, data.height};
}

std::uint32_t widthAtRatio(std::uint32_t height, double ratio) {
    const double width = std::round(static_cast<double>(height) * ratio);
    // Converting a double outside the target's range is undefined, so the value is first limited
    // to what 32 bits hold. An infinite or NaN product gives 0, as does a negative one; 1080 at
    // 1.5 gives 1620.
    return static_cast<std::uint32_t>(std::clamp(std::isfinite(width) ? width : 0.0, 0.0,
                                                 double(std::numeric_limits<std::uint32_t>::max())));
}

// Stays a double so that a ratio of 0 can yield infinity without an undefined conversion;
// renderWidth then finds it unequal to the stored height.
double heightAtRatio(std::uint32_t width, double ratio) {
    return std::trunc(static_cast<double>(width) / ratio + 0.5);
}

double renderRatio(const Document& document, entt::entity entity) {
    if (renderType(document, entity) == RenderType::Panorama) {
        return 1.0;
    }
    const Registry& registry = registryOf(document);
    const entt::entity camera = renderCamera(document, entity);
    // Validity is tested before any component lookup. A soft-deleted camera is still a valid
    // entity, so it needs its own test to fall back to 1.
    if (camera == entt::null || !registry.valid(camera) || registry.all_of<UndeadComponent>(camera) ||
        !registry.all_of<CameraDataComponent>(camera)) {
        return 1.0;
    }
    return registry.get<CameraDataComponent>(camera).ratio;
}

std::uint32_t renderWidth(const Document& document, entt::entity entity) {
    const RenderSize size = renderSize(document, entity);
    const double ratio = renderRatio(document, entity);
    // With 1000 by 562 stored and a camera ratio of 1.5, the width would need a height of 667, so
    // it is passed over and 562 * 1.5 gives 843.
    if (size.width != 0 && heightAtRatio(size.width, ratio) == static_cast<double>(size.height)) {
        return size.width;
    }
    return widthAtRatio(size.height, ratio);
}

RenderType renderType(const Document& document, entt::entity entity) {
    return registryOf(document).get<RenderDataComponent>(entity).type;
}

RenderQuality renderQuality(const Document& document, entt::entity entity) {
    return registryOf(document).get<RenderDataComponent>(entity).quality;
}

// The reference points into the component, so copy the path if it must outlast a write to the
// render or its removal.
const std::filesystem::path& renderOutputPath(const Document& document, entt::entity entity) {
    return registryOf(document).get<RenderDataComponent>(entity).output;
}

bool setRenderCamera(Document& document, entt::entity entity, entt::entity camera) {
    return setLink<CameraLink>(document, entity, camera, &RenderObserver::cameraChanged);
}

bool setRenderEnvironment(Document& document, entt::entity entity, entt::entity environment) {
    return setLink<EnvironmentLink>(document, entity, environment, &RenderObserver::environmentChanged);
}

bool setRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity configuration) {
    return setLink<ConfigurationLink>(document, entity, configuration,
                                      &RenderObserver::visibilityConfigChanged);
}

bool setRenderQivon(Document& document, entt::entity entity, bool qivon) {
    return setFlag<QivonComponent>(document, entity, qivon, &RenderObserver::qivonChanged);
}

bool setRenderRaytraced(Document& document, entt::entity entity, bool raytraced) {
    return setFlag<RaytracingComponent>(document, entity, raytraced, &RenderObserver::raytracedChanged);
}

// Leaves the stored width alone. After 1000 by 562, a height of 1080 no longer matches that width
// at 1.77778, so renderWidth returns 1920.
bool setRenderHeight(Document& document, entt::entity entity, std::uint32_t pixels) {
    return setData(document, entity, pixels, &RenderDataComponent::height, &RenderObserver::heightChanged);
}

bool setRenderSize(Document& document, entt::entity entity, const RenderSize& size) {
    // Filled while assigning and read while announcing, which works because guardedWrite runs the
    // two in that order, within this call.
    RenderSize before;
    return registryOf(document).guardedWrite<RenderDataComponent>(
        entity, false, false,
        [&](const RenderDataComponent& data) {
            return RenderSize{data.width, data.height} == size;
        },
        [&](RenderDataComponent& data) {
            before = {data.width, data.height};
            data.width = size.width;
            data.height = size.height;
        },
        [&] {
            if (before.height != size.height) {
                document.notify<RenderObserver>(&RenderObserver::heightChanged, entity, size.height);
            }
            if (before.width != size.width) {
                document.notify<RenderObserver>(&RenderObserver::widthChanged, entity, size.width);
            }
        });
}

// Also affects the derived width, since a panorama has ratio 1: with no width stored and a height
// of 1080, renderWidth becomes 1080. Observers are told only of the type.
bool setRenderType(Document& document, entt::entity entity, RenderType type) {
    return setData(document, entity, type, &RenderDataComponent::type, &RenderObserver::typeChanged);
}

bool setRenderQuality(Document& document, entt::entity entity, RenderQuality quality) {
    return setData(document, entity, quality, &RenderDataComponent::quality, &RenderObserver::qualityChanged);
}

// Compares the paths as spelled, not in comparable form, so replacing "a/b.png" with "a/./b.png"
// is a change. Whether another render uses the file is not checked here; freeRenderOutputPath
// answers that.
bool setRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path) {
    return registryOf(document).guardedWrite<RenderDataComponent>(
        entity, false, false, [&](const RenderDataComponent& data) { return data.output == path; },
        [&](RenderDataComponent& data) { data.output = path; },
        [&] { document.notify<RenderObserver>(&RenderObserver::outputPathChanged, entity, path); });
}

std::filesystem::path comparableOutputPath(const std::filesystem::path& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Works on the text alone, so the file need not exist and symbolic links are not followed. If
    // the absolute path cannot be formed, the path is normalised as given instead of throwing.
    return (error ? path : absolute).lexically_normal();
}

std::filesystem::path freeRenderOutputPath(const Document& document, const std::filesystem::path& wanted,
                                           entt::entity except) {
    if (wanted.empty()) {
        return wanted;
    }
    const Registry& registry = registryOf(document);
    std::set<std::filesystem::path> taken;
    // Soft-deleted renders do not reserve their paths. Files already on disk are not considered
    // either, only what the document's renders name.
    const auto renders =
        registry.view<const RenderComponent, const RenderDataComponent>(entt::exclude<UndeadComponent>);
    for (const entt::entity render : renders) {
        const std::filesystem::path& output = renders.get<const RenderDataComponent>(render).output;
        if (render != except && !output.empty()) {
            taken.insert(comparableOutputPath(output));
        }
    }
    if (taken.count(comparableOutputPath(wanted)) == 0) {
        // Returned as the caller spelled it; the comparable form serves only for the lookup.
        return wanted;
    }
    const std::string stem = unnumberedStem(wanted.stem().string());
    const std::string extension = wanted.extension().string();
    std::filesystem::path candidate;
    // Ends because the set of taken paths is finite. For "Hall (3).png" with numbers 2 and 3
    // taken, the stem is "Hall" and the result "Hall (4).png"; were 2 free, the lower number would
    // be returned.
    for (int number = 2;; ++number) {
        candidate = wanted.parent_path() / (stem + " (" + std::to_string(number) + ")" + extension);
        if (taken.count(comparableOutputPath(candidate)) == 0) {
            return candidate;
        }
    }
}

} // namespace quorin::dawn
