/*
 * Gives checked access to a render's data, links and output flags. Getters go through isRender and
 * fall back to defaults; setters test the render, then compare with the current value, and only
 * then pass the change to an edit function. Links share two templates, so camera, environment and
 * visibility configuration follow the same rules.
 */
#include "api/Render.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

const RenderDataComponent& defaultRenderData() {
    static const RenderDataComponent data;
    return data;
}

// A link takes the null entity (unlinking) or a valid entity of its kind: a render shoots a
// camera, not a mesh.
template <typename Kind> bool acceptsTarget(const Registry& registry, entt::entity target) {
    // Validity is tested first because component lookup requires a valid entity.
    return target == entt::null || (registry.valid(target) && registry.all_of<Kind>(target));
}

} // namespace

// The getters read a new render's values for an entity that is gone or not a render; the
// setters refuse such an entity before an edit is made, so nothing is recorded for it.

bool Render::isRender() const {
    // Both components are required, as data() dereferences the second one without a further check.
    return holds<RenderComponent>() && holds<RenderDataComponent>();
}

const RenderDataComponent& Render::data() const {
    return isRender() ? *component<RenderDataComponent>() : defaultRenderData();
}

template <typename Kind> entt::entity Render::link() const {
    const auto* stored = component<LinkComponent<Kind>>();
    return isRender() && stored != nullptr ? stored->target : entt::entity{entt::null};
}

template <typename Kind> bool Render::canLink(entt::entity target) const {
    // The order matters: isRender establishes a live entity before the registry is dereferenced,
    // and the comparison rejects the present target, including null on a link that is already
    // empty.
    return isRender() && holds<LinkComponent<Kind>>() && link<Kind>() != target &&
           acceptsTarget<Kind>(*liveRegistry(), target);
}

entt::entity Render::camera() const {
    return link<CameraComponent>();
}

bool Render::setCamera(entt::entity camera) {
    return canLink<CameraComponent>(camera) && editRenderCamera(*document(), entity(), camera);
}

entt::entity Render::environment() const {
    return link<EnvironmentComponent>();
}

bool Render::setEnvironment(entt::entity environment) {
    return canLink<EnvironmentComponent>(environment) &&
           editRenderEnvironment(*document(), entity(), environment);
}

entt::entity Render::visibilityConfig() const {
    return link<VisibilityConfigComponent>();
}

bool Render::setVisibilityConfig(entt::entity config) {
    return canLink<VisibilityConfigComponent>(config) &&
           editRenderVisibilityConfig(*document(), entity(), config);
}

RenderType Render::type() const {
    return data().type;
}

bool Render::setType(RenderType type) {
    return isRender() && this->type() != type && editRenderType(*document(), entity(), type);
}

std::uint32_t Render::height() const {
    return data().height;
}

bool Render::setHeight(std::uint32_t height) {
    // A width of 0 stands for one that follows from the height. With 1920 by 1080 stored,
    // setHeight(1080) is therefore still a change, to 0 by 1080.
    return setSize(0, height);
}

std::uint32_t Render::width() const {
    // Without a render the default height is used at ratio 1.
    return isRender() ? renderWidth(*document(), entity()) : widthAtRatio(height(), 1.0);
}

bool Render::setSize(std::uint32_t width, std::uint32_t height) {
    const RenderSize size{width, height};
    // Compares the stored pair, not width(), which may be derived from the ratio.
    return isRender() && RenderSize{data().width, data().height} != size &&
           editRenderSize(*document(), entity(), size);
}

double Render::ratio() const {
    return isRender() ? renderRatio(*document(), entity()) : 1.0;
}

const std::filesystem::path& Render::outputPath() const {
    return data().output;
}

bool Render::setOutputPath(const std::filesystem::path& path) {
    return isRender() && outputPath() != path && editRenderPath(*document(), entity(), path);
}

bool Render::isRaytraced() const {
    return isRender() && holds<RaytracingComponent>();
}

bool Render::setRaytraced(bool raytraced) {
    // The isRender test is needed here: a handle that is no render reads as not raytraced, so
    // asking for true would otherwise look like a change.
    return isRender() && isRaytraced() != raytraced && editRenderRaytraced(*document(), entity(), raytraced);
}

bool Render::isQivon() const {
    return isRender() && holds<QivonComponent>();
}

bool Render::setQivon(bool qivon) {
    return isRender() && isQivon() != qivon && editRenderQivon(*document(), entity(), qivon);
}

} // namespace quorin::dawn
