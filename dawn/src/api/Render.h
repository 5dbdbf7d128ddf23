#pragma once

#include "api/Asset.h"
#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <filesystem>

namespace quorin::dawn {

struct RenderDataComponent;

// The handle of a render setting, through which the render list and the render inspector read
// and change it. Every setter is one
// undoable edit (a direct write for a system-level render) and returns true when the render
// changed; an equal value, a locked render, or an entity that is gone or not a render change
// nothing. Such a handle reads a new render's values.
class Render : public Asset {
public:
    using Asset::Asset;

    // The links; the null entity for none. A link takes the null entity (unlinking) or a valid
    // entity of its kind.
    [[nodiscard]] entt::entity camera() const;
    bool setCamera(entt::entity camera);
    [[nodiscard]] entt::entity environment() const;
    bool setEnvironment(entt::entity environment);
    [[nodiscard]] entt::entity visibilityConfig() const;
    bool setVisibilityConfig(entt::entity config);

    [[nodiscard]] RenderType type() const;
    bool setType(RenderType type);

    // The image's size in pixels. A height given alone makes the width follow from it at the
    // render's ratio; a width given with the height is the image's width while the height is the
    // one it gives at the ratio (a camera of another ratio takes the width its height gives).
    [[nodiscard]] std::uint32_t height() const;
    bool setHeight(std::uint32_t height);
    [[nodiscard]] std::uint32_t width() const;
    // Both sides, one edit.
    bool setSize(std::uint32_t width, std::uint32_t height);
    // The width over the height: 1 for a panorama, else the camera's ratio, else 1.
    [[nodiscard]] double ratio() const;

    // The file that receives the finished image.
    [[nodiscard]] const std::filesystem::path& outputPath() const;
    bool setOutputPath(const std::filesystem::path& path);

    // Through the ray tracer, else the real-time image.
    [[nodiscard]] bool isRaytraced() const;
    bool setRaytraced(bool raytraced);

    [[nodiscard]] bool isQivon() const;
    bool setQivon(bool qivon);

    // The size of the panorama file made of six square faces of `face` pixels: their horizontal
    // cross, four faces wide and three high.
    struct PixelSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    [[nodiscard]] static constexpr PixelSize panoramaFileSize(std::uint32_t face) { return {4 * face, 3 * face}; }

private:
    [[nodiscard]] bool isRender() const;
    [[nodiscard]] const RenderDataComponent& data() const;
    template <typename Kind> [[nodiscard]] entt::entity link() const;
    // The link may be changed to `target`: the render may be, the target differs and is of
    // the link's kind or null.
    template <typename Kind> [[nodiscard]] bool canLink(entt::entity target) const;
};

} // namespace quorin::dawn
