#pragma once

// The render operators: each produces the final image of one shot in small steps, so that every
// engine tick does a bounded amount of work. A still image takes a set-up and then captures until
// the kit delivers; a panorama does the same for six square faces around the camera and
// assembles them into a horizontal cross.

#include "render/RenderSteps.h"
#include "render/zavovi/REDsdk.h"

#include "entt/entt.hpp"

#include <array>
#include <cstdint>

namespace quorin::dawn {

class Document;

class RenderOperator {
public:
    virtual ~RenderOperator() = default;
    RenderOperator(const RenderOperator&) = delete;
    RenderOperator& operator=(const RenderOperator&) = delete;

    // One step of the work; the finished image (the caller owns it) or null while unfinished.
    [[nodiscard]] virtual zavovi::ImagePtr step() = 0;

    // Share of the shot done, 0 to 1.
    [[nodiscard]] double progress() const { return m_progress; }
    // True once the operator found it cannot produce its image (it then never will).
    [[nodiscard]] bool failed() const { return m_failed; }

protected:
    RenderOperator(RenderSteps& engine, entt::entity shot) : m_engine(engine), m_shot(shot) {}

    RenderSteps& m_engine;
    const entt::entity m_shot;
    double m_progress = 0.0;
    // The share of the progress one set-up or one capture of a panorama face adds.
    const double m_stepSize = 1.0 / 13.0;
    bool m_setupPending = true;
    bool m_failed = false;

    // The share of the picture under way that the capture has drawn so far, 0 to 1; none on
    // paths whose progress comes from elsewhere.
    [[nodiscard]] virtual double captureShare() const { return 0.0; }
};

class RenderImageOperator : public RenderOperator {
public:
    [[nodiscard]] zavovi::ImagePtr step() override;

protected:
    using RenderOperator::RenderOperator;
    virtual void setup() = 0;
    [[nodiscard]] virtual zavovi::ImagePtr capture() = 0;
};

class RenderPanoramaOperator : public RenderOperator {
public:
    static constexpr std::uint32_t faceCount = 6;

    [[nodiscard]] zavovi::ImagePtr step() override;

protected:
    RenderPanoramaOperator(RenderSteps& engine, const Document& document, entt::entity shot)
        : RenderOperator(engine, shot), m_document(document) {}
    virtual void setup(std::uint32_t face) = 0;
    [[nodiscard]] virtual zavovi::ImagePtr capture() = 0;

private:
    zavovi::ImagePtr assemble();

    const Document& m_document;
    std::uint32_t m_face = 0;
    // The share of the face's capture step already counted in the progress.
    double m_faceCaptured = 0.0;
    std::array<zavovi::ImagePtr, faceCount> m_faces;
};

class RenderArtImageOperator final : public RenderImageOperator {
public:
    RenderArtImageOperator(RenderSteps& engine, entt::entity shot) : RenderImageOperator(engine, shot) {}

private:
    void setup() override { m_engine.setupArtImage(m_shot); }
    zavovi::ImagePtr capture() override { return m_engine.captureArtImage(); }
    double captureShare() const override { return m_engine.artCaptureShare(); }
};

class RenderRayImageOperator final : public RenderImageOperator {
public:
    RenderRayImageOperator(RenderSteps& engine, entt::entity shot) : RenderImageOperator(engine, shot) {}

private:
    void setup() override { m_engine.setupRayImage(m_shot); }
    zavovi::ImagePtr capture() override { return m_engine.pollRayImage(); }
};

class RenderArtPanoramaOperator final : public RenderPanoramaOperator {
public:
    RenderArtPanoramaOperator(RenderSteps& engine, const Document& document, entt::entity shot)
        : RenderPanoramaOperator(engine, document, shot) {}

private:
    void setup(std::uint32_t face) override { m_engine.setupArtPanoramaFace(m_shot, face); }
    zavovi::ImagePtr capture() override { return m_engine.captureArtImage(); }
    double captureShare() const override { return m_engine.artCaptureShare(); }
};

class RenderRayPanoramaOperator final : public RenderPanoramaOperator {
public:
    RenderRayPanoramaOperator(RenderSteps& engine, const Document& document, entt::entity shot)
        : RenderPanoramaOperator(engine, document, shot) {}

private:
    void setup(std::uint32_t face) override { m_engine.setupRayPanoramaFace(m_shot, face); }
    zavovi::ImagePtr capture() override { return m_engine.pollRayImage(); }
};

// The horizontal cross of the six N x N RGB faces of a panorama: 4N x 3N RGB bytes, face 5 over
// the middle of the top band, faces 3, 0, 1, 2 side by side in the middle band, face 4 under the
// middle, black elsewhere. Null (logged) unless every face is exactly N x N RGB pixels.
[[nodiscard]] zavovi::ImagePtr assemblePanorama(
    const std::array<zavovi::ImagePtr, RenderPanoramaOperator::faceCount>& faces, std::uint32_t size);

} // namespace quorin::dawn
