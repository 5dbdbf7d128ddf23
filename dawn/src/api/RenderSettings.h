#pragma once

// Render entities: one render setting of the document each. A render shoots a linked camera in
// a linked environment under a linked visibility configuration, as a perspective image or a
// panorama of a given height (the width follows from the camera's ratio), into an output file,
// through the real-time renderer or the ray tracer, optionally as a Qivon output.
//
// The getters read an entity that is not a render (or no longer valid) as a new render with no
// links. The direct setters are guarded writes: they refuse an entity that is not valid, not a
// render, soft-deleted or locked, or a value that changes nothing, and then change nothing. The
// edit functions wrap them in undoable edits (a direct write for system-level renders).

#include "document/ArchetypeLevel.h"
#include "document/EntityEnums.h"
#include "document/RenderQuality.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <filesystem>

namespace quorin::dawn {

class Document;

// A new render named "Render-" and three random characters: a perspective image 1080 pixels
// high at quality 2, no output file, no links, neither ray-traced nor a Qivon output.
entt::entity createRender(Document& document, ArchetypeLevel level);

[[nodiscard]] bool isRender(const Document& document, entt::entity entity);

[[nodiscard]] entt::entity renderCamera(const Document& document, entt::entity entity);
[[nodiscard]] entt::entity renderEnvironment(const Document& document, entt::entity entity);
[[nodiscard]] entt::entity renderVisibilityConfig(const Document& document, entt::entity entity);
[[nodiscard]] RenderQuality renderQuality(const Document& document, entt::entity entity);
[[nodiscard]] RenderType renderType(const Document& document, entt::entity entity);
// Pixels.
[[nodiscard]] std::uint32_t renderHeight(const Document& document, entt::entity entity);
[[nodiscard]] const std::filesystem::path& renderOutputPath(const Document& document, entt::entity entity);
[[nodiscard]] bool isRaytracedRender(const Document& document, entt::entity entity);
[[nodiscard]] bool isQivonRender(const Document& document, entt::entity entity);

// The link setters keep the use counts of the old and the new target. They take the null entity
// (unlinking) or a valid entity of the link's kind (a camera, an environment, a visibility
// configuration) and refuse anything else.
bool setRenderCamera(Document& document, entt::entity entity, entt::entity camera);
bool setRenderEnvironment(Document& document, entt::entity entity, entt::entity environment);
bool setRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity config);
bool setRenderQuality(Document& document, entt::entity entity, RenderQuality quality);
bool setRenderType(Document& document, entt::entity entity, RenderType type);
bool setRenderHeight(Document& document, entt::entity entity, std::uint32_t height);
bool setRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path);
// The flags are the presence of a tag on the render.
bool setRenderRaytraced(Document& document, entt::entity entity, bool raytraced);
bool setRenderQivon(Document& document, entt::entity entity, bool qivon);

bool editRenderCamera(Document& document, entt::entity entity, entt::entity camera);
bool editRenderEnvironment(Document& document, entt::entity entity, entt::entity environment);
bool editRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity config);
bool editRenderQuality(Document& document, entt::entity entity, RenderQuality quality);
bool editRenderType(Document& document, entt::entity entity, RenderType type);
bool editRenderHeight(Document& document, entt::entity entity, std::uint32_t height);
bool editRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path);
bool editRenderRaytraced(Document& document, entt::entity entity, bool raytraced);
bool editRenderQivon(Document& document, entt::entity entity, bool qivon);

} // namespace quorin::dawn
