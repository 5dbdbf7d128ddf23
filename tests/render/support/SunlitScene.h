#pragma once

// A small outdoor scene built in code through the program's own paths, for the end-to-end render
// tests and the render benchmark: a box imported from an OBJ file that the builder writes,
// standing on the document's own ground (which the real-time and the ray-traced paths both
// draw), a material of the document's own assigned to the box, a camera looking at
// the box from the south-west so that its south face is in the sun and its west face in its own
// shadow, an environment whose sun comes from a date, a time and the project's place, and three
// renders of the camera (a still on the real-time path, a still on the ray-traced path, and a
// panorama), each writing to a file in the builder's folder.

#include "heliodon/Date.h"
#include "heliodon/GeoCoords.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace quorin::dawn {
class SystemImpl;
}

namespace quorin::test {

// The place and the moment of the scene's sun: Paris on the morning of 21 June, in standard time.
// The sun then stands high in the south-east: east of the meridian (the west face is in shadow)
// and south of the east-west line (the south face is lit).
struct SunlitMoment {
    dawn::GeoCoords place{48.85837, 2.294481};
    double timezone = 1.0;
    dawn::Date date{21, 6, 2026};
    dawn::Time time{11, 0, 0};
    // The box as a small house: a flat roof slab on top that overhangs every wall, whose eaves
    // shade the top of the sunlit wall and hide part of the sky from the walls under them.
    bool roof = false;
    // A balcony slab out of the west (shaded) wall, three quarters up, whose underside hides most
    // of the sky from the wall below it.
    bool balcony = false;
    // An 80 m square site of grass around the house, its top at height 0 as the ground's: part
    // of the imported object, in a material of its own.
    bool site = false;
};

class SunlitScene {
public:
    // The box: 2 units wide, deep and tall, standing on the ground at the origin.
    static constexpr float kBoxHalfSide = 1.0F;
    static constexpr float kBoxHeight = 2.0F;
    static constexpr glm::vec3 kBoxColor{0.8F, 0.78F, 0.74F};
    // The roof slab of the house: how far it reaches beyond each wall, and its thickness.
    static constexpr float kRoofOverhang = 0.6F;
    static constexpr float kRoofThickness = 0.2F;
    // The balcony's slab: 0.8 deep out of the west wall, 1.2 wide, its underside 1.5 above the
    // ground.
    static constexpr glm::vec3 kBalconyLow{-kBoxHalfSide - 0.8F, 1.5F, -0.6F};
    static constexpr glm::vec3 kBalconyHigh{-kBoxHalfSide, 1.6F, 0.6F};
    // Half the side of the grass site, and its colour.
    static constexpr float kSiteHalfSide = 40.0F;
    static constexpr glm::vec3 kSiteColor{0.2F, 0.5F, 0.15F};
    // The camera: where it stands, what it looks at, its horizontal field of view in degrees and
    // its ratio (width over height).
    static constexpr glm::vec3 kEye{-6.0F, 2.5F, 6.0F};
    static constexpr glm::vec3 kTarget{0.0F, 1.0F, 0.0F};
    static constexpr double kFov = 60.0;
    static constexpr double kRatio = 4.0 / 3.0;

    // Builds the scene in the document of `system`, whose engine is initialised, and writes the
    // OBJ, its MTL and, when rendered, the images into `folder`. The renders' still images are
    // `height` pixels high (and height x kRatio wide), the panorama's faces `panoramaHeight`.
    // `tick` advances the system once; the builder calls it until the import is placed (a bounded
    // number of times). Throws std::runtime_error naming the step that failed.
    SunlitScene(dawn::SystemImpl& system, const std::filesystem::path& folder, std::uint32_t height,
                std::uint32_t panoramaHeight, const std::function<void()>& tick,
                const SunlitMoment& moment = {});

    [[nodiscard]] const SunlitMoment& moment() const { return m_moment; }
    [[nodiscard]] std::uint32_t height() const { return m_height; }
    [[nodiscard]] std::uint32_t width() const;
    [[nodiscard]] std::uint32_t panoramaHeight() const { return m_panoramaHeight; }

    [[nodiscard]] entt::entity box() const { return m_box; }
    // The document's ground.
    [[nodiscard]] entt::entity ground() const { return m_ground; }
    [[nodiscard]] entt::entity boxMaterial() const { return m_boxMaterial; }
    [[nodiscard]] entt::entity camera() const { return m_camera; }
    [[nodiscard]] entt::entity environment() const { return m_environment; }
    [[nodiscard]] entt::entity artRender() const { return m_artRender; }
    [[nodiscard]] entt::entity rayRender() const { return m_rayRender; }
    [[nodiscard]] entt::entity panoramaRender() const { return m_panoramaRender; }
    [[nodiscard]] const std::filesystem::path& artOutput() const { return m_artOutput; }
    [[nodiscard]] const std::filesystem::path& rayOutput() const { return m_rayOutput; }
    [[nodiscard]] const std::filesystem::path& panoramaOutput() const { return m_panoramaOutput; }
    [[nodiscard]] const std::filesystem::path& objFile() const { return m_objFile; }

    // The sun of the scene's moment and place, worked out directly (the project's north angle
    // is 0).
    [[nodiscard]] dawn::SunPosition expectedSun() const;

    // Where the centre of the sunlit (south) face and of the shadowed (west) face appear in a
    // still image of the camera of `width` x `height` pixels: column and row, row 0 at the top.
    [[nodiscard]] glm::ivec2 sunlitFacePixel(int width, int height) const;
    [[nodiscard]] glm::ivec2 shadowedFacePixel(int width, int height) const;
    // Where the ground appears in the box's cast shadow (just off its west face, under the sun's
    // ray through a point of that face), and where it lies in the sun (south-west of the box).
    [[nodiscard]] glm::ivec2 castShadowPixel(int width, int height) const;
    [[nodiscard]] glm::ivec2 sunlitGroundPixel(int width, int height) const;
    // Where a world point appears in such an image (column and row, row 0 at the top), from the
    // document camera's transform and field of view.
    [[nodiscard]] glm::vec2 project(const glm::vec3& point, int width, int height) const;

private:
    void writeObj() const;
    void placeImport(const std::function<void()>& tick);
    void assignBoxMaterial();
    void setUpSun();
    void setUpCamera();
    entt::entity makeRender(const char* name, bool raytraced, bool panorama,
                            const std::filesystem::path& output);

    dawn::SystemImpl& m_system;
    std::filesystem::path m_folder;
    std::uint32_t m_height;
    std::uint32_t m_panoramaHeight;
    SunlitMoment m_moment;
    std::filesystem::path m_objFile;
    std::filesystem::path m_artOutput;
    std::filesystem::path m_rayOutput;
    std::filesystem::path m_panoramaOutput;
    entt::entity m_box = entt::null;
    entt::entity m_ground = entt::null;
    entt::entity m_boxMaterial = entt::null;
    entt::entity m_camera = entt::null;
    entt::entity m_environment = entt::null;
    entt::entity m_artRender = entt::null;
    entt::entity m_rayRender = entt::null;
    entt::entity m_panoramaRender = entt::null;
};

} // namespace quorin::test
