#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

class ISlnStandardMaterialView;
class ISlnImageView;
class ISlnTCENode;

namespace quorin::dawn {

class SubMesh;

// One texture projection of a legacy texture map: it computes a vertex's texture coordinates
// from its position and normal (planar, cylindrical, radial, spherical, facet planar, from the
// normal, or by turning the coordinates the vertex has).
class QrProjections {
public:
    // The modes, one bit each.
    static constexpr std::uint32_t kCylindricalV = 1;
    static constexpr std::uint32_t kCylindricalU = 2;
    static constexpr std::uint32_t kRadial = 4;
    static constexpr std::uint32_t kPlanarWithSides = 8;
    static constexpr std::uint32_t kPlanar = 16;
    static constexpr std::uint32_t kFromNormal = 32;
    static constexpr std::uint32_t kTurn = 64;
    static constexpr std::uint32_t kSpherical = 128;
    static constexpr std::uint32_t kFacetPlanar = 256;
    // Mode 8 projects only the faces that face the axis.
    static constexpr std::uint32_t kFacingOnly = 0x20;

    QrProjections() = default;
    QrProjections(const QrProjections&) = default;
    QrProjections& operator=(const QrProjections&) = default;
    virtual ~QrProjections() = default;

    void setOrigin(float x, float y, float z) { m_origin = {x, y, z}; }
    void setAxis(float x, float y, float z);
    void setUDirection(float x, float y, float z);
    void setVDirection(float x, float y, float z);
    // Degrees.
    void setAngle(float degrees);
    void setOffset(float u, float v) { m_offset = {u, v}; }
    void setSize(float u, float v) { m_size = {u, v}; }
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    // Stores the mode; a value that is none of the nine modes keeps the function chosen before.
    void setMode(std::uint32_t mode);
    [[nodiscard]] std::uint32_t mode() const noexcept { return m_mode; }

    // The texture coordinates of a vertex at `position` with `normal` whose coordinates are
    // `uv`; none when the projection leaves the vertex as it is.
    [[nodiscard]] std::optional<glm::vec2> project(const glm::vec3& position, const glm::vec3& normal,
                                                   const glm::vec2& uv) const;

    [[nodiscard]] static QrProjections fromTextureMap(const ISlnStandardMaterialView& view);
    [[nodiscard]] static QrProjections fromImage(const ISlnImageView& view);
    // The projection that the texture-map tree under `root` gives: the first texture map that
    // has its texture on, or image, on the path of first children; none when the path ends first.
    [[nodiscard]] static std::optional<QrProjections> fromTextureMapTree(const ISlnTCENode* root);

    // Rewrites the texture coordinates of every corner of the section's triangles that the
    // projection places.
    void apply(SubMesh& section) const;

private:
    using Function = std::optional<glm::vec2> (QrProjections::*)(const glm::vec3&, const glm::vec3&,
                                                                 const glm::vec2&) const;

    void turn();
    [[nodiscard]] std::optional<glm::vec2> cylindricalV(const glm::vec3& p, const glm::vec3& n,
                                                        const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> cylindricalU(const glm::vec3& p, const glm::vec3& n,
                                                        const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> radial(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> planarWithSides(const glm::vec3& p, const glm::vec3& n,
                                                           const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> planar(const glm::vec3& p, const glm::vec3& n, const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> fromNormal(const glm::vec3& p, const glm::vec3& n,
                                                      const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> turnCoordinates(const glm::vec3& p, const glm::vec3& n,
                                                           const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> spherical(const glm::vec3& p, const glm::vec3& n,
                                                     const glm::vec2& t) const;
    [[nodiscard]] std::optional<glm::vec2> facetPlanar(const glm::vec3& p, const glm::vec3& n,
                                                       const glm::vec2& t) const;

    glm::vec3 m_axis{0.0f, 0.0f, 1.0f};
    glm::vec3 m_origin{0.0f};
    float m_sin = 0.0f;
    float m_cos = 1.0f;
    glm::vec2 m_offset{0.0f};
    glm::vec3 m_turnedU{1.0f, 0.0f, 0.0f};
    glm::vec3 m_turnedV{0.0f, 1.0f, 0.0f};
    glm::vec2 m_size{1.0f, 1.0f};
    std::uint32_t m_flags = 0;
    Function m_function = &QrProjections::planarWithSides;
    std::uint32_t m_mode = kPlanarWithSides;
    glm::vec3 m_u{1.0f, 0.0f, 0.0f};
    glm::vec3 m_v{0.0f, 1.0f, 0.0f};
    float m_angle = 0.0f;
};

} // namespace quorin::dawn
