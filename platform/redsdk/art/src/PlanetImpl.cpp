/*
 * Keeps what the world draws around and on a flat earth: a sun direction, either an atlas or an
 * environment image, and the placed instances. Setting an atlas deletes the environment, and
 * setting an environment lets go of the atlas, so the two do not stay together. Edits raise a
 * version number that tells the drawing side to update. Instances sit in a list of handles with an
 * address index beside it; removal leaves holes, which compaction closes while keeping the order.
 * The baked light volume has its own mutex, since two threads use it.
 */
#include "PlanetImpl.h"

#include "AtlasImpl.h"
#include "GeometryImpl.h"
#include "GeometryInstanceImpl.h"
#include "core/FrameGate.h"

#include "RED/IImage.h"
#include "image/Image2DImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ART::detail {

namespace {

// The path through IGeometry fixes which base address serves as the key in m_slots. RemoveGeometry
// looks up the address it is given, so both must agree.
const RED::Object* objectOf(const GeometryInstanceImpl* instance) {
    return static_cast<const RED::Object*>(static_cast<const IGeometry*>(instance));
}

// Mean colours of the upper half (sky) and of the band around the horizon of a spherical
// image whose rows run from the nadir (first) to the zenith (last).
void meanRadiance(RED::IImage2D& image, RED::Color& sky, RED::Color& horizon) {
    // Both results start black and stay so when the image has no local pixels or fewer than two
    // rows, which is too few to have an upper half.
    sky = horizon = RED::Color::BLACK;
    const int width = image.GetLocalWidth();
    const int height = image.GetLocalHeight();
    const unsigned char* pixels = image.GetLocalPixels();
    const RED::FORMAT format = image.GetLocalFormat();
    if (!pixels || width < 1 || height < 2) {
        return;
    }
    // The index below counts channels in rows without padding. A one-channel image repeats its
    // value in red, green and blue through the min. Bytes are divided by 255, while floats are
    // taken as they are and may exceed 1.
    const int channels = format == RED::FMT_RGBA || format == RED::FMT_FLOAT_RGBA ? 4
                         : format == RED::FMT_FLOAT                               ? 1
                                                                                  : 3;
    const bool floats =
        format == RED::FMT_FLOAT || format == RED::FMT_FLOAT_RGB || format == RED::FMT_FLOAT_RGBA;
    const auto value = [&](int x, int y, int c) {
        const std::size_t index =
            (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) +
            std::size_t(std::min(c, channels - 1));
        return floats ? double(reinterpret_cast<const float*>(pixels)[index]) : pixels[index] / 255.0;
    };
    double skySum[3] = {}, horizonSum[3] = {}, skyWeight = 0.0, horizonWeight = 0.0;
    // The band lies just above the horizon, at least one row high. With 512 rows it is 32 rows,
    // 256 to 287.
    const int band = std::max(1, height / 16);
    for (int y = height / 2; y < height; ++y) {
        // Rows nearer the zenith cover less of the sphere.
        const double elevation = std::numbers::pi * ((y + 0.5) / height - 0.5);
        // With 4 rows, row 2 is centred at 22.5 degrees and weighs 0.92, row 3 at 67.5 degrees and
        // weighs 0.38. Without this the few directions near the zenith would dominate the sky's
        // mean.
        const double weight = std::cos(elevation);
        const bool nearHorizon = y < height / 2 + band;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                skySum[c] += weight * value(x, y, c);
                if (nearHorizon) {
                    horizonSum[c] += value(x, y, c);
                }
            }
            skyWeight += weight;
            horizonWeight += nearHorizon ? 1.0 : 0.0;
        }
    }
    if (skyWeight > 0.0) {
        sky = RED::Color(skySum[0] / skyWeight, skySum[1] / skyWeight, skySum[2] / skyWeight);
    }
    if (horizonWeight > 0.0) {
        horizon = RED::Color(horizonSum[0] / horizonWeight, horizonSum[1] / horizonWeight,
                             horizonSum[2] / horizonWeight);
    }
}

} // namespace

RED::Color scaled(const RED::Color& color, double factor) {
    return RED::Color(color.R * factor, color.G * factor, color.B * factor);
}

PlanetImpl& PlanetImpl::instance() {
    // Lives as long as the program: the kit's singletons are never deleted.
    static PlanetImpl* planet = new PlanetImpl();
    return *planet;
}

RED_RC PlanetImpl::GetTangentAxisSystem(RED::Matrix& frame, const double* position) const {
    RED_KIT_ENTRY();
    // Set before the checks, so a failed call leaves the identity. On a flat earth the axes are
    // the same everywhere and only the origin moves.
    frame = RED::Matrix::IDENTITY;
    if (!position) {
        return fail(RED_BAD_PARAM, "ART::IPlanet::GetTangentAxisSystem: no position");
    }
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2])) {
        return fail(RED_BAD_PARAM, "ART::IPlanet::GetTangentAxisSystem: the position is not a number");
    }
    frame.SetTranslation({position[0], position[1], position[2]});
    return RED_OK;
}

RED_RC PlanetImpl::SetSunMatrix(const RED::Matrix& planetToSun) {
    RED_KIT_ENTRY();
    // The inverse maps sun space to the planet's, so its translation is the sun's position seen
    // from the planet. A matrix that translates by (0, 0, -10) gives (0, 0, 10), hence the
    // direction (0, 0, 1). The negated test also refuses a NaN length.
    const RED::Matrix placement = planetToSun.Inverse();
    RED::Vector3 towardsSun = placement.GetTranslation();
    if (!(towardsSun.Normalize() > 0.0) || !std::isfinite(towardsSun._x)) {
        return fail(RED_BAD_PARAM, "ART::IPlanet::SetSunMatrix: the sun is not placed away from the origin");
    }
    m_sunDirection = towardsSun;
    ++m_environmentVersion;
    return RED_OK;
}

RED_RC PlanetImpl::SetAtlas(RED::ObjectRef atlas) {
    RED_KIT_ENTRY();
    RED::Object* raw = atlas.get();
    if (raw && (!isLive(raw) || !dynamic_cast<AtlasImpl*>(raw))) {
        return fail(RED_INVALID_OBJECT, "ART::IPlanet::SetAtlas: not a live atlas");
    }
    // Only a real atlas replaces the environment; passing null clears the atlas and leaves the
    // environment alone.
    if (raw) {
        dropEnvironment();
    }
    m_atlas = Handle<RED::Object>(raw);
    ++m_environmentVersion;
    return RED_OK;
}

// Deletes the image, which the planet owns, and resets the colours derived from it. The version is
// left to the callers, which raise it once after their whole edit.
void PlanetImpl::dropEnvironment() {
    deleteKitObject(m_environment.get());
    m_environment.reset();
    m_skyRadiance = m_horizonRadiance = RED::Color::BLACK;
    m_sunColor = RED::Color::WHITE;
}

void PlanetImpl::setIrradianceVolume(std::shared_ptr<const RED::detail::IrradianceVolume> volume) {
    // The volume and its version change under one lock, so a reader cannot pair a new volume with
    // an old number. A reader still holding the former volume keeps it alive through its shared
    // pointer.
    const std::lock_guard lock(m_volumeMutex);
    m_volume = std::move(volume);
    ++m_volumeVersion;
}

std::shared_ptr<const RED::detail::IrradianceVolume> PlanetImpl::irradianceVolume(std::uint64_t& version) const {
    const std::lock_guard lock(m_volumeMutex);
    version = m_volumeVersion;
    return m_volume;
}

RED_RC PlanetImpl::SetEnvironment(RED::ObjectRef image, double intensityScale, const RED::Matrix&,
                                  double radius) {
    RED_KIT_ENTRY();
    RED::Object* raw = image.get();
    auto* picture = raw && isLive(raw) ? raw->As<RED::IImage2D>() : nullptr;
    if (raw && !picture) {
        return fail(RED_INVALID_OBJECT, "ART::IPlanet::SetEnvironment: not a live 2D image");
    }
    if (!(intensityScale >= 0.0) || !(radius > 0.0)) {
        return fail(RED_BAD_PARAM, "ART::IPlanet::SetEnvironment: negative intensity or radius");
    }
    // Setting the same image again, for instance with another intensity, must not delete it, as it
    // is still needed below. Any other image, or null, deletes the former one.
    if (raw != m_environment.get()) {
        dropEnvironment();
    }
    if (raw) {
        m_atlas.reset();
    }
    m_environment = Handle<RED::Object>(raw);
    m_environmentIntensity = intensityScale;
    if (picture) {
        RED::Color sky, horizon;
        // The intensity is multiplied into the stored means here, so a new intensity takes effect
        // only by another call, which reads the pixels again.
        meanRadiance(*picture, sky, horizon);
        m_skyRadiance = scaled(sky, intensityScale);
        m_horizonRadiance = scaled(horizon, intensityScale);
        const auto* image = dynamic_cast<const RED::detail::Image2DImpl*>(picture);
        m_sunColor = image && image->sunColor() ? *image->sunColor() : RED::Color::WHITE;
    }
    ++m_environmentVersion;
    return RED_OK;
}

RED_RC PlanetImpl::AddGeometry(RED::ObjectRef instance, const RED::Matrix& matrix) {
    RED_KIT_ENTRY();
    auto* placed = dynamic_cast<GeometryInstanceImpl*>(instance.get());
    if (!placed || !isLive(instance.get())) {
        return fail(RED_INVALID_OBJECT, "ART::IPlanet::AddGeometry: not a live geometry instance");
    }
    // The matrix is applied before the lookup, so adding a known instance again still moves it,
    // although the answer is then RED_NOTHING_CHANGED.
    if (const RED_RC rc = placed->SetMatrix(matrix); rc != RED_OK) {
        return rc;
    }
    if (const auto known = m_slots.find(objectOf(placed)); known != m_slots.end()) {
        // The same address may be a new object made where a deleted one was: that one's slot is
        // taken over.
        if (m_instances[known->second].get() == placed) {
            return RED_NOTHING_CHANGED;
        }
        m_instances[known->second] = Handle<GeometryInstanceImpl>(placed);
        ++m_geometryVersion;
        return RED_OK;
    }
    m_slots.emplace(objectOf(placed), m_instances.size());
    m_instances.emplace_back(placed);
    ++m_geometryVersion;
    return RED_OK;
}

RED_RC PlanetImpl::RemoveGeometry(RED::ObjectRef instance) {
    RED_KIT_ENTRY();
    // Searches by address without reading the object, so an instance that was deleted before its
    // removal is still found.
    const auto known = m_slots.find(instance.get());
    if (known == m_slots.end()) {
        return RED_NOTHING_CHANGED;
    }
    m_instances[known->second].reset();
    m_slots.erase(known);
    // Compacts once more than half the slots are empty: with 4 slots the third removal triggers
    // it. This spreads the cost of rebuilding over many removals.
    if (++m_emptySlots > m_instances.size() / 2) {
        compactInstances();
    }
    ++m_geometryVersion;
    return RED_OK;
}

void PlanetImpl::compactInstances() {
    // Handles of deleted instances read null just like emptied slots, so both go. Erasing shifts
    // the later slots, which is why the whole index is rebuilt.
    std::erase_if(m_instances, [](const Handle<GeometryInstanceImpl>& h) { return !h.get(); });
    m_slots.clear();
    for (std::size_t slot = 0; slot < m_instances.size(); ++slot) {
        m_slots.emplace(objectOf(m_instances[slot].raw()), slot);
    }
    m_emptySlots = 0;
}

RED_RC PlanetImpl::RefreshGeometry(RED::ObjectRef geometry) {
    RED_KIT_ENTRY();
    RED::Object* raw = geometry.get();
    if (!isLive(raw)) {
        return fail(RED_INVALID_OBJECT, "ART::IPlanet::RefreshGeometry: not a live geometry");
    }
    GeometryImpl* target = dynamic_cast<GeometryImpl*>(raw);
    if (auto* placed = dynamic_cast<GeometryInstanceImpl*>(raw)) {
        // An instance stands for its geometry, so the refresh reaches the other instances of it as
        // well. The target is null if that geometry is gone.
        target = placed->geometry();
    }
    if (!target) {
        return fail(RED_INVALID_OBJECT, "ART::IPlanet::RefreshGeometry: not a live geometry");
    }
    target->refreshAll();
    return RED_OK;
}

RED_RC PlanetImpl::GetGeometriesCount(int& count) const {
    RED_KIT_ENTRY();
    // Counts live handles, since the list's size also includes removed and deleted instances until
    // the next compaction.
    count = int(std::count_if(m_instances.begin(), m_instances.end(),
                              [](const Handle<GeometryInstanceImpl>& h) { return h.get() != nullptr; }));
    return RED_OK;
}

std::vector<GeometryInstanceImpl*> PlanetImpl::instances() {
    // This is the number of instances not removed by a call, including those deleted unnoticed.
    // With 5 slots, 1 removed and 1 deleted, it is 4 while 3 remain after compaction, so the
    // version rises. Removals alone do not raise it again. Deletions thus show in geometryVersion
    // only after this call.
    const auto before = m_instances.size() - m_emptySlots;
    compactInstances();
    if (m_instances.size() != before) {
        ++m_geometryVersion;
    }
    std::vector<GeometryInstanceImpl*> live;
    live.reserve(m_instances.size());
    for (const Handle<GeometryInstanceImpl>& h : m_instances) {
        live.push_back(h.get());
    }
    return live;
}

} // namespace ART::detail
