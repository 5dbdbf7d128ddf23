#pragma once

// Data components that belong to one kind of entity each, with the defaults a component gets
// when it is added without a value. The heliodon's manual sun position (SunPosition), its mode
// (HeliodonMode) and the auxiliary view shown (AuxiliaryCamera) are held as components as they
// are; an enumeration added without a value is 0.

#include "api/BoundingBox3.h"
#include "document/EntityEnums.h"
#include "heliodon/Date.h"
#include "heliodon/GeoCoords.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

// What an object definition is made of: its mesh and one material per slot (both counted
// links) and the names of the slots.
struct ObjectDefinitionDataComponent {
    entt::entity mesh = entt::null;
    std::vector<entt::entity> materials;
    std::vector<std::string> slotNames;

    [[nodiscard]] bool operator==(const ObjectDefinitionDataComponent& other) const = default;
};

// A mesh's own texture coordinates for the parts whose coordinates were replaced (a part
// without an entry keeps those of the mesh asset), and its bounds in its own coordinates, empty
// until the mesh is imported.
struct MeshDataComponent {
    using UvSet = std::vector<glm::vec2>;

    // A fresh mesh has room for 16 parts before the map grows.
    MeshDataComponent() {
        uvSets.max_load_factor(1.0f);
        uvSets.rehash(16);
    }

    std::unordered_map<std::uint32_t, UvSet> uvSets;
    BoundingBox3 boundingBox;

    [[nodiscard]] bool operator==(const MeshDataComponent& other) const = default;
};

// A light's emission. A cone angle above 350 degrees makes it a point light, else a spot light.
struct LightDefinitionDataComponent {
    bool enabled = true;
    glm::vec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 5.0f;
    float angle = 50.0f;
    float falloff = 0.0f;

    [[nodiscard]] bool operator==(const LightDefinitionDataComponent& other) const = default;
};

struct LightInstanceDataComponent {
    float targetDistance = 1.0f;

    [[nodiscard]] bool operator==(const LightInstanceDataComponent& other) const = default;
};

struct CameraDataComponent {
    // Set on cameras made from imported views and copied with the camera; the document itself
    // does not interpret it.
    bool flag = false;
    // Width over height of the camera's images: 1.77778 as written, not 16/9.
    double ratio = 1.77778;

    [[nodiscard]] bool operator==(const CameraDataComponent& other) const = default;
};

// A camera's field of view in degrees.
struct FocalComponent {
    double fov = 45.0;

    [[nodiscard]] bool operator==(const FocalComponent& other) const = default;
};

struct PostProcessComponent {
    double exposureCorrection = 1.0;

    [[nodiscard]] bool operator==(const PostProcessComponent& other) const = default;
};

struct OrthoCameraDataComponent {
    // Extent of the view.
    glm::vec2 size{10.0f, 10.0f};
    // Near and far depth of the view.
    glm::vec2 clipRange{0.0f, 20.0f};

    [[nodiscard]] bool operator==(const OrthoCameraDataComponent& other) const = default;
};

// The auxiliary entity's six orthographic cameras, indexed by AuxiliaryCamera (front, back,
// left, right, top, bottom).
struct AuxiliaryDataComponent {
    std::array<entt::entity, 6> cameras{entt::null, entt::null, entt::null,
                                        entt::null, entt::null, entt::null};

    [[nodiscard]] bool operator==(const AuxiliaryDataComponent& other) const = default;
};

// The heliodon's date and local time of day, without a time zone: 6 May 1987, 11:30:00.
struct DateTimeComponent {
    Date date;
    Time time;

    [[nodiscard]] bool operator==(const DateTimeComponent& other) const = default;
};

// Where the project stands: its place, time zone (hours east of Greenwich) and the angle of
// north in the scene (degrees). The place compares within the tolerance of GeoCoords.
struct LocationComponent {
    GeoCoords coords;
    double timezone = 1.0;
    double northAngle = 0.0;

    [[nodiscard]] bool operator==(const LocationComponent& other) const = default;
};

// The environment's HDRI image file.
struct HdriComponent {
    std::filesystem::path path;

    [[nodiscard]] bool operator==(const HdriComponent& other) const = default;
};

// The atlas file of the real-time world.
struct AtlasComponent {
    std::filesystem::path path;

    [[nodiscard]] bool operator==(const AtlasComponent& other) const = default;
};

struct RenderDataComponent {
    std::uint32_t quality = 2;
    RenderType type = RenderType::Perspective;
    // Image height in pixels.
    std::uint32_t height = 1080;
    // The file that receives the finished image.
    std::filesystem::path output;
    // The image width the user gave with the height, in pixels; 0 for none. The width is this one
    // while the height is the one it gives at the render's ratio, else the height times the ratio.
    std::uint32_t width = 0;

    [[nodiscard]] bool operator==(const RenderDataComponent& other) const = default;
};

// The settings of the global-illumination cache.
struct BakingDataComponent {
    double filteringPositionsSpacing = 0.5;
    std::uint32_t cacheSamplesCount = 100000;
    std::uint32_t cacheLightsSamplingRate = 8;
    std::uint32_t cacheHemiSamplingRate = 22;
    std::uint32_t cacheInterpolationSamplesCount = 20;
    std::uint32_t estimatorSamplingRate = 1000;
    std::uint32_t estimatorInterpolationSamplesCount = 10;
    // Stored files and the renderer expect the single-precision 0.4 widened, not the double 0.4.
    double cacheMergeBorderShrink = static_cast<double>(0.4f);

    [[nodiscard]] bool operator==(const BakingDataComponent& other) const = default;
};

// The entities a visibility configuration hides, in the order they were hidden.
struct VisibilityConfigDataComponent {
    std::vector<entt::entity> hiddenEntities;

    [[nodiscard]] bool operator==(const VisibilityConfigDataComponent& other) const = default;
};

} // namespace quorin::dawn
