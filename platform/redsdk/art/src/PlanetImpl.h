#pragma once

#include "ART/IPlanet.h"
#include "KitAccess.h"
#include "RED/Color.h"

#include "scene/IrradianceVolume.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ART::detail {

// Every channel of a colour times one factor.
RED::Color scaled(const RED::Color& color, double factor);

class GeometryInstanceImpl;

// The flat earth (see IPlanet): its atlas, environment, sun and placed instances. The world
// draws it; every change bumps a version the world compares with what it drew.
class PlanetImpl final : public IPlanet {
public:
    static PlanetImpl& instance();

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Planet; }

    RED_RC GetTangentAxisSystem(RED::Matrix& frame, const double* position) const override;
    [[nodiscard]] double GetRadius() const override { return 0.0; }
    [[nodiscard]] double GetSunDistance() const override { return sunDistance; }
    RED_RC SetSunMatrix(const RED::Matrix& planetToSun) override;
    [[nodiscard]] RED::Vector3 GetSunDirection() const override { return m_sunDirection; }
    [[nodiscard]] RED::Object* GetAtlas() const override { return m_atlas.get(); }
    [[nodiscard]] bool HasAtlas() const override { return m_atlas.get() != nullptr; }
    RED_RC SetAtlas(RED::ObjectRef atlas) override;
    RED_RC SetEnvironment(RED::ObjectRef image, double intensityScale, const RED::Matrix& matrix,
                          double radius) override;
    [[nodiscard]] RED::Object* GetEnvironment() const override { return m_environment.get(); }
    RED_RC AddGeometry(RED::ObjectRef instance, const RED::Matrix& matrix) override;
    RED_RC RemoveGeometry(RED::ObjectRef instance) override;
    RED_RC RefreshGeometry(RED::ObjectRef geometry) override;
    RED_RC GetGeometriesCount(int& count) const override;

    // The live instances placed on the earth, in the order they were added.
    [[nodiscard]] std::vector<GeometryInstanceImpl*> instances();
    // Changes with every edit of the atlas, the environment or the sun.
    [[nodiscard]] std::uint64_t environmentVersion() const { return m_environmentVersion; }
    // Changes with every edit of the placed instances.
    [[nodiscard]] std::uint64_t geometryVersion() const { return m_geometryVersion; }
    // Mean radiance of the environment's upper and lower halves times its intensity (black
    // without an environment).
    [[nodiscard]] const RED::Color& skyRadiance() const { return m_skyRadiance; }
    // The factor the environment image's radiance is taken with.
    [[nodiscard]] double environmentScale() const { return m_environmentIntensity; }
    [[nodiscard]] const RED::Color& horizonRadiance() const { return m_horizonRadiance; }
    // The colour of the sun's light: that of the sky the environment image was made of, so that
    // the real-time world and the ray tracer, which lights with that sky's own sun, light a
    // surface alike; white for any other environment.
    [[nodiscard]] const RED::Color& sunColor() const { return m_sunColor; }

    static constexpr double sunDistance = 1.495978707e11;

    // The indirect light of the last bake, which the world draws with (null for none). Set by the
    // bake's thread, read by the drawing one.
    void setIrradianceVolume(std::shared_ptr<const RED::detail::IrradianceVolume> volume);
    [[nodiscard]] std::shared_ptr<const RED::detail::IrradianceVolume> irradianceVolume(std::uint64_t& version) const;

private:
    PlanetImpl() = default;
    void dropEnvironment();
    // Drops the slots of removed and deleted instances and indexes the others again.
    void compactInstances();

    Handle<RED::Object> m_atlas;
    Handle<RED::Object> m_environment; // owned
    double m_environmentIntensity = 1.0;
    RED::Color m_skyRadiance = RED::Color::BLACK;
    RED::Color m_horizonRadiance = RED::Color::BLACK;
    RED::Color m_sunColor = RED::Color::WHITE;
    RED::Vector3 m_sunDirection{0.0, 0.0, 1.0};
    // The placed instances in the order they were added; a removed one leaves an empty slot until
    // the next compaction, so that adding and removing cost the same whatever the count.
    std::vector<Handle<GeometryInstanceImpl>> m_instances;
    // The slot of each placed instance, by its address as a kit object (never dereferenced: the
    // object may have been deleted since).
    std::unordered_map<const RED::Object*, std::size_t> m_slots;
    std::size_t m_emptySlots = 0;
    std::uint64_t m_environmentVersion = 1;
    mutable std::mutex m_volumeMutex;
    std::shared_ptr<const RED::detail::IrradianceVolume> m_volume;
    std::uint64_t m_volumeVersion = 1;
    std::uint64_t m_geometryVersion = 1;
};

} // namespace ART::detail
