#pragma once

// Renders: a picture to make of the scene, seen through a camera, lit by an environment and
// showing what a visibility configuration leaves visible, at a height in pixels, written to a
// file. The three links are counted like every link.
//
// The getters expect a render; the entity handles make sure of that before calling.

#include "document/ArchetypeLevel.h"
#include "document/EntityEnums.h"
#include "document/RenderQuality.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <filesystem>

namespace quorin::dawn {

class Document;

// A new render named "Render-" and three random characters, linked to nothing, of quality 2,
// perspective, 1080 pixels high, without an output file, neither Qivon nor ray-traced. No
// command is pushed.
entt::entity createRender(Document& document, ArchetypeLevel level);

[[nodiscard]] entt::entity renderCamera(const Document& document, entt::entity entity);
[[nodiscard]] entt::entity renderEnvironment(const Document& document, entt::entity entity);
[[nodiscard]] entt::entity renderVisibilityConfig(const Document& document, entt::entity entity);
[[nodiscard]] bool isQivonRender(const Document& document, entt::entity entity);
[[nodiscard]] bool isRaytracedRender(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t renderHeight(const Document& document, entt::entity entity);

// A render's image size in pixels: the height, and the width the user gave with it (0 for none).
struct RenderSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] bool operator==(const RenderSize& other) const = default;
};
[[nodiscard]] RenderSize renderSize(const Document& document, entt::entity entity);
// The width of an image `height` pixels high at `ratio` (width over height), and the height of one
// `width` pixels wide: each to the nearest pixel.
[[nodiscard]] std::uint32_t widthAtRatio(std::uint32_t height, double ratio);
[[nodiscard]] double heightAtRatio(std::uint32_t width, double ratio);
// The width over the height of the render's image: 1 for a panorama, else its camera's ratio, else 1.
[[nodiscard]] double renderRatio(const Document& document, entt::entity entity);
// The width of the render's image: the width the user gave while the stored height is the one it
// gives at the render's ratio (1000 wide at 1.77778 is 562 high, which is 999 wide), else the
// height at the ratio, so that a camera of another ratio frames the image it shows.
[[nodiscard]] std::uint32_t renderWidth(const Document& document, entt::entity entity);
[[nodiscard]] RenderType renderType(const Document& document, entt::entity entity);
[[nodiscard]] RenderQuality renderQuality(const Document& document, entt::entity entity);
[[nodiscard]] const std::filesystem::path& renderOutputPath(const Document& document, entt::entity entity);

// The direct setters: guarded writes that tell the RenderObservers. The link setters relink, so
// the use counts follow, and refuse an id that is neither null nor valid.
bool setRenderCamera(Document& document, entt::entity entity, entt::entity camera);
bool setRenderEnvironment(Document& document, entt::entity entity, entt::entity environment);
bool setRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity configuration);
bool setRenderQivon(Document& document, entt::entity entity, bool qivon);
bool setRenderRaytraced(Document& document, entt::entity entity, bool raytraced);
bool setRenderHeight(Document& document, entt::entity entity, std::uint32_t pixels);
// Both sides in one write: each side that changes is told.
bool setRenderSize(Document& document, entt::entity entity, const RenderSize& size);
bool setRenderType(Document& document, entt::entity entity, RenderType type);
bool setRenderQuality(Document& document, entt::entity entity, RenderQuality quality);
bool setRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path);

// An output path in the form in which two are compared: absolute and lexically normal ("a/./b.png"
// and "a/b.png" name one file). The empty path stays empty.
[[nodiscard]] std::filesystem::path comparableOutputPath(const std::filesystem::path& path);

// `wanted` when no render of the document but `except` writes to it; otherwise the first name of
// "stem (2).ext", "stem (3).ext", ... in the same folder that no such render writes to, where a
// number the wanted stem already ends with is replaced, not added to. Two renders that write to
// one file overwrite each other's image in a batch. The empty path is returned as it is.
[[nodiscard]] std::filesystem::path
freeRenderOutputPath(const Document& document, const std::filesystem::path& wanted, entt::entity except);

} // namespace quorin::dawn
