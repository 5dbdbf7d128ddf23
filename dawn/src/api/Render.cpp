#include "api/Render.h"

#include "api/ArchetypeAccess.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/EditCommand.h"
#include "document/Links.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// The registry functions behind the handle: getters that read a new render's values for any
// other entity, guarded setters, and their undoable edits.

bool isRender(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    return registry.valid(entity) && registry.all_of<RenderComponent>(entity);
}

using CameraLink = LinkComponent<CameraComponent>;
using EnvironmentLink = LinkComponent<EnvironmentComponent>;
using VisibilityConfigLink = LinkComponent<VisibilityConfigComponent>;

// What a getter reads for an entity that is not a render.
const RenderDataComponent& defaultRenderData() {
    static const RenderDataComponent data;
    return data;
}

const RenderDataComponent& renderData(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    if (!isRender(document, entity) || !registry.all_of<RenderDataComponent>(entity)) {
        return defaultRenderData();
    }
    return registry.get<RenderDataComponent>(entity);
}

template <typename Link> entt::entity linkTarget(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    if (!isRender(document, entity) || !registry.all_of<Link>(entity)) {
        return entt::null;
    }
    return registry.get<Link>(entity).target;
}

template <typename Tag> bool hasTag(const Document& document, entt::entity entity) {
    return isRender(document, entity) && registryOf(document).all_of<Tag>(entity);
}

// A render may be unlinked, or linked to a valid entity of the link's kind.
template <typename Kind> bool acceptsTarget(const Registry& registry, entt::entity target) {
    if (target == entt::null) {
        return true;
    }
    return isLinkTarget(registry, target) && registry.all_of<Kind>(target);
}

template <typename Kind, typename Announce>
bool setLink(Document& document, entt::entity entity, entt::entity target, Announce announce) {
    Registry& registry = registryOf(document);
    if (!isRender(document, entity) || !acceptsTarget<Kind>(registry, target)) {
        return false;
    }
    using Link = LinkComponent<Kind>;
    return registry.guardedWrite<Link>(
        entity, false, false, [&](const Link& current) { return current.target == target; },
        [&](Link& current) { relink(current.target, document, target); },
        [&] { document.notify<RenderObserver>(announce, entity, target); });
}

template <typename Unchanged, typename Assign, typename Announce>
bool writeRenderData(Document& document, entt::entity entity, Unchanged unchanged, Assign assign,
                     Announce announce) {
    if (!isRender(document, entity)) {
        return false;
    }
    return registryOf(document).guardedWrite<RenderDataComponent>(entity, false, false, unchanged, assign,
                                                                  announce);
}

// A flag is the presence of a tag. It is refused, like any other write, on a render that is
// soft-deleted or locked.
template <typename Tag, typename Announce>
bool setFlag(Document& document, entt::entity entity, bool value, Announce announce) {
    Registry& registry = registryOf(document);
    if (!isRender(document, entity) || !registry.isWritable<RenderComponent>(entity, false)) {
        return false;
    }
    if (registry.all_of<Tag>(entity) == value) {
        return false;
    }
    if (value) {
        registry.emplace<Tag>(entity);
    } else {
        registry.remove<Tag>(entity);
    }
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    document.notify<RenderObserver>(announce, entity, value);
    return true;
}

// The getters read unguarded components of a render only, so the edits refuse any other entity
// before an edit command could read its old value.
template <typename T, typename Getter, typename Setter>
bool editRender(Document& document, entt::entity entity, const T& value, Getter getter, Setter setter) {
    if (!isRender(document, entity)) {
        return false;
    }
    return applyEdit<T>(document, entity, value, getter, setter);
}

entt::entity renderCamera(const Document& document, entt::entity entity) {
    return linkTarget<CameraLink>(document, entity);
}

entt::entity renderEnvironment(const Document& document, entt::entity entity) {
    return linkTarget<EnvironmentLink>(document, entity);
}

entt::entity renderVisibilityConfig(const Document& document, entt::entity entity) {
    return linkTarget<VisibilityConfigLink>(document, entity);
}

RenderType renderType(const Document& document, entt::entity entity) {
    return renderData(document, entity).type;
}

std::uint32_t renderHeight(const Document& document, entt::entity entity) {
    return renderData(document, entity).height;
}

const std::filesystem::path& renderOutputPath(const Document& document, entt::entity entity) {
    return renderData(document, entity).output;
}

bool isRaytracedRender(const Document& document, entt::entity entity) {
    return hasTag<RaytracingComponent>(document, entity);
}

bool isQivonRender(const Document& document, entt::entity entity) {
    return hasTag<QivonComponent>(document, entity);
}

bool setRenderCamera(Document& document, entt::entity entity, entt::entity camera) {
    return setLink<CameraComponent>(document, entity, camera, &RenderObserver::cameraChanged);
}

bool setRenderEnvironment(Document& document, entt::entity entity, entt::entity environment) {
    return setLink<EnvironmentComponent>(document, entity, environment, &RenderObserver::environmentChanged);
}

bool setRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity config) {
    return setLink<VisibilityConfigComponent>(document, entity, config,
                                              &RenderObserver::visibilityConfigChanged);
}

bool setRenderType(Document& document, entt::entity entity, RenderType type) {
    return writeRenderData(
        document, entity, [&](const RenderDataComponent& current) { return current.type == type; },
        [&](RenderDataComponent& current) { current.type = type; },
        [&] { document.notify<RenderObserver>(&RenderObserver::typeChanged, entity, type); });
}

bool setRenderHeight(Document& document, entt::entity entity, std::uint32_t height) {
    return writeRenderData(
        document, entity, [&](const RenderDataComponent& current) { return current.height == height; },
        [&](RenderDataComponent& current) { current.height = height; },
        [&] { document.notify<RenderObserver>(&RenderObserver::heightChanged, entity, height); });
}

bool setRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path) {
    // Copied first: `path` may be a reference into the component that the write replaces.
    const std::filesystem::path output = path;
    return writeRenderData(
        document, entity, [&](const RenderDataComponent& current) { return current.output == output; },
        [&](RenderDataComponent& current) { current.output = output; },
        [&] { document.notify<RenderObserver>(&RenderObserver::outputPathChanged, entity, output); });
}

bool setRenderRaytraced(Document& document, entt::entity entity, bool raytraced) {
    return setFlag<RaytracingComponent>(document, entity, raytraced, &RenderObserver::raytracedChanged);
}

bool setRenderQivon(Document& document, entt::entity entity, bool qivon) {
    return setFlag<QivonComponent>(document, entity, qivon, &RenderObserver::qivonChanged);
}

bool editRenderCamera(Document& document, entt::entity entity, entt::entity camera) {
    return editRender<entt::entity>(document, entity, camera, &renderCamera, &setRenderCamera);
}

bool editRenderEnvironment(Document& document, entt::entity entity, entt::entity environment) {
    return editRender<entt::entity>(document, entity, environment, &renderEnvironment, &setRenderEnvironment);
}

bool editRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity config) {
    return editRender<entt::entity>(document, entity, config, &renderVisibilityConfig,
                                    &setRenderVisibilityConfig);
}

bool editRenderType(Document& document, entt::entity entity, RenderType type) {
    return editRender<RenderType>(document, entity, type, &renderType, &setRenderType);
}

bool editRenderHeight(Document& document, entt::entity entity, std::uint32_t height) {
    return editRender<std::uint32_t>(document, entity, height, &renderHeight, &setRenderHeight);
}

bool editRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path) {
    return editRender<std::filesystem::path>(document, entity, path, &renderOutputPath, &setRenderPath);
}

bool editRenderRaytraced(Document& document, entt::entity entity, bool raytraced) {
    return editRender<bool>(document, entity, raytraced, &isRaytracedRender, &setRenderRaytraced);
}

bool editRenderQivon(Document& document, entt::entity entity, bool qivon) {
    return editRender<bool>(document, entity, qivon, &isQivonRender, &setRenderQivon);
}

const std::filesystem::path& noPath() {
    static const std::filesystem::path path;
    return path;
}

} // namespace

// Each getter reads through the render's functions, which read defaults for an entity that is
// not a render; each setter compares first and then edits, and the edit refuses any other
// entity.

entt::entity Render::camera() const {
    return document() != nullptr ? renderCamera(*document(), entity()) : entt::entity{entt::null};
}

bool Render::setCamera(entt::entity camera) {
    return document() != nullptr && this->camera() != camera &&
           editRenderCamera(*document(), entity(), camera);
}

entt::entity Render::environment() const {
    return document() != nullptr ? renderEnvironment(*document(), entity()) : entt::entity{entt::null};
}

bool Render::setEnvironment(entt::entity environment) {
    return document() != nullptr && this->environment() != environment &&
           editRenderEnvironment(*document(), entity(), environment);
}

entt::entity Render::visibilityConfig() const {
    return document() != nullptr ? renderVisibilityConfig(*document(), entity()) : entt::entity{entt::null};
}

bool Render::setVisibilityConfig(entt::entity config) {
    return document() != nullptr && visibilityConfig() != config &&
           editRenderVisibilityConfig(*document(), entity(), config);
}

RenderType Render::type() const {
    return document() != nullptr ? renderType(*document(), entity()) : RenderDataComponent{}.type;
}

bool Render::setType(RenderType type) {
    return document() != nullptr && this->type() != type && editRenderType(*document(), entity(), type);
}

std::uint32_t Render::height() const {
    return document() != nullptr ? renderHeight(*document(), entity()) : RenderDataComponent{}.height;
}

bool Render::setHeight(std::uint32_t height) {
    return document() != nullptr && this->height() != height &&
           editRenderHeight(*document(), entity(), height);
}

const std::filesystem::path& Render::outputPath() const {
    return document() != nullptr ? renderOutputPath(*document(), entity()) : noPath();
}

bool Render::setOutputPath(const std::filesystem::path& path) {
    return document() != nullptr && outputPath() != path && editRenderPath(*document(), entity(), path);
}

bool Render::isRaytraced() const {
    return document() != nullptr && isRaytracedRender(*document(), entity());
}

bool Render::setRaytraced(bool raytraced) {
    return document() != nullptr && isRaytraced() != raytraced &&
           editRenderRaytraced(*document(), entity(), raytraced);
}

bool Render::isQivon() const {
    return document() != nullptr && isQivonRender(*document(), entity());
}

bool Render::setQivon(bool qivon) {
    return document() != nullptr && isQivon() != qivon && editRenderQivon(*document(), entity(), qivon);
}

} // namespace quorin::dawn
