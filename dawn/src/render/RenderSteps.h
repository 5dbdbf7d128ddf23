#pragma once

#include "render/zavovi/REDsdk.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RED {
class FrameStatistics;
}

namespace quorin::dawn {

// What the render operators and the render and baking tasks ask of the render engine: setting a
// shot's view up on the real-time (Art) or ray-traced (Ray) path, taking its image, reporting
// progress and running the bake. Kept apart from the engine so that the operators and tasks
// depend on these steps only.
class RenderSteps {
public:
    using FrameCallback = void (*)(const RED::FrameStatistics& statistics, void* data);
    using BakeProgress = void (*)(float progress, void* data);

    virtual ~RenderSteps() = default;

    // Sets the shot's still view up on the Art path; the capture then draws and reads it back.
    virtual void setupArtImage(entt::entity shot) = 0;
    // Sets up face `face` (0 to 5) of the shot's panorama on the Art path.
    virtual void setupArtPanoramaFace(entt::entity shot, std::uint32_t face) = 0;
    // One piece of the Art picture set up last: each call draws at most one frame of it, on the
    // kit's thread, and waits for none; the picture as RGB bytes once its frames are drawn.
    virtual zavovi::ImagePtr captureArtImage() = 0;
    // The share of the Art picture under way that is drawn, 0 to 1.
    [[nodiscard]] virtual double artCaptureShare() const = 0;

    // The same on the Ray path: the picture is traced over several polls.
    virtual void setupRayImage(entt::entity shot) = 0;
    virtual void setupRayPanoramaFace(entt::entity shot, std::uint32_t face) = 0;
    // One tracing step of the Ray picture; the image (RGB bytes) once the kit completed it.
    virtual zavovi::ImagePtr pollRayImage() = 0;

    // The fractions the engine's observers hear next. May be called from any thread.
    virtual void setProgress(const std::vector<double>& fractions) = 0;
    // Tells the engine's observers at once of a problem with the task's output
    // (RenderEngineObserver::MessageCode); from the polling thread only.
    virtual void sendMessage(std::uint32_t code, const std::string& text) = 0;
    // Installs the callback hearing every ray-traced frame's statistics; null removes it. While a
    // picture is under way on the kit's thread the change is made once it has ended, and the
    // callback may hear that picture's statistics still (keep its data with releaseAfterPicture).
    virtual bool setFrameCallback(FrameCallback callback, void* data) = 0;
    // Keeps what holds kit objects (the operator of a shot that stops) until the picture under
    // way on the kit's thread has ended: releasing them now would wait for it.
    virtual void releaseAfterPicture(std::shared_ptr<void> held) = 0;
    // How a bake ended. A failed bake baked nothing; the engine tells its observers why once
    // the task has ended.
    enum class BakeEnd { Completed, Cancelled, Failed };
    // Bakes the global-illumination cache, reporting its progress through the callback.
    virtual BakeEnd bakeGlobalIllumination(BakeProgress progress, void* data) = 0;

protected:
    RenderSteps() = default;
};

} // namespace quorin::dawn
