#pragma once

#include "render/RenderEngine.h"
#include "render/RenderSteps.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace RED {
class FrameStatistics;
class IWindow;
} // namespace RED

namespace quorin::foundation {
class Task;
class TaskList;
} // namespace quorin::foundation

namespace quorin::dawn {

class Document;
class FinalRenderTarget;
class RenderWindow;
class ZavoviManager;

// The render engine of the program: the hidden window and its kit window, the mirror of the
// document in the kit (brought up to date and drawn once per idle tick), the real-time,
// auxiliary and ray-traced targets, the render and baking tasks on the engine task list, and
// every thumbnail the program shows.
class RenderEngineImpl final : public RenderEngine, public RenderSteps {
public:
    // Makes the task of a render (kind 1 or 3) or a bake (kind 2) of the entities in place of
    // the engine's own RenderTask and BakingTask; null queues nothing. For tests that drive the
    // task states with tasks of their own.
    using TaskFactory = std::function<std::shared_ptr<foundation::Task>(
        std::uint32_t kind, const std::vector<std::uint32_t>& entities)>;

    // How long the selected camera's thumbnail is kept before it is taken again, in seconds of
    // engine time.
    static constexpr double cameraThumbnailInterval = 10.0;
    // How many entities the thumbnail queue handles in one idle frame.
    static constexpr int thumbnailsPerFrame = 2;

    // `tasks` is the engine task list; it may still be under construction and is used only
    // after construction has finished.
    RenderEngineImpl(Document& document, foundation::TaskList& tasks);
    ~RenderEngineImpl() override;

    bool initialize() override;
    void release() override;
    bool makeContextCurrent() override;
    bool startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) override;
    [[nodiscard]] std::uint32_t state() const override;
    void setHoveredMaterial(entt::entity material) override;
    void setHighlightedSubmesh(entt::entity definition, std::int32_t part) override;
    void renderDefinitionThumbnail(entt::entity definition) override;
    void setCompassVisible(bool visible) override;
    void setSelectionBoxesVisible(bool visible) override;
    ThumbnailImpl& renderThumbnail(ThumbnailImpl& thumbnail, entt::entity visibilityConfig,
                                   entt::entity camera, entt::entity environment) override;
    PictureTicket orderThumbnail(entt::entity visibilityConfig, entt::entity camera, entt::entity environment,
                                 ThumbnailReady ready) override;
    void setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, glm::vec4 color) override;
    [[nodiscard]] std::shared_ptr<ArtRenderTarget> artRenderTarget() const override;
    [[nodiscard]] std::shared_ptr<AuxRenderTarget> auxRenderTarget() const override;
    [[nodiscard]] std::shared_ptr<RayRenderTarget> rayRenderTarget() const override;

    // The steps of the render operators and tasks.
    void setupArtImage(entt::entity shot) override;
    void setupArtPanoramaFace(entt::entity shot, std::uint32_t face) override;
    zavovi::ImagePtr captureArtImage() override;
    [[nodiscard]] double artCaptureShare() const override;
    void setupRayImage(entt::entity shot) override;
    void setupRayPanoramaFace(entt::entity shot, std::uint32_t face) override;
    zavovi::ImagePtr pollRayImage() override;
    // The fractions the observers hear on the next update; any thread may set them.
    void setProgress(const std::vector<double>& fractions) override;
    // The one way the observers hear a message.
    void sendMessage(std::uint32_t code, const std::string& text) override;
    // Installs on the kit window the callback that hears the statistics of every ray-traced
    // frame (null removes it); false without a kit window.
    bool setFrameCallback(FrameCallback callback, void* data) override;
    void releaseAfterPicture(std::shared_ptr<void> held) override;
    // Bakes the global illumination seen from the selected camera under the selected
    // environment's sun (on the baking task's thread); false when it was cancelled.
    BakeEnd bakeGlobalIllumination(BakeProgress progress, void* data) override;

    // The per-frame update, called by the engine's tick.
    void update(double seconds);
    void setTaskFactory(TaskFactory factory);

    // Draws one frame of the real-time world on the hidden window (always when forced, else only
    // while frames are budgeted) and swaps its buffers; a picture still drawn on the kit's thread
    // is waited for first.
    void drawFrame(bool force);
    // The same step of the idle tick, but its picture is drawn on the kit's thread while the
    // program goes on answering; `finishPicture` takes it back.
    void startFrame(bool force);
    // Takes back the picture drawn on the kit's thread once it has ended (waiting for it when
    // `wait`): it counts as drawn, and its cost tells the real-time target how dear pictures are.
    // False while it is still being drawn and `wait` is false; true without one.
    bool finishPicture(bool wait);
    // n forced frames; nothing for n < 1.
    void drawFrames(int n);
    // The thumbnail through a camera, read after `frames` forced frames.
    ThumbnailImpl& drawThumbnail(ThumbnailImpl& thumbnail, entt::entity visibilityConfig, entt::entity camera,
                                 entt::entity environment, int frames);
    // The world shows what the camera sees, with the visibility configuration and the environment,
    // at the thumbnail's size; `restoreAfterThumbnail` gives the view back.
    void setUpThumbnail(entt::entity visibilityConfig, entt::entity camera, entt::entity environment);
    void restoreAfterThumbnail();
    // Whether thumbnails ordered wait or are being drawn.
    [[nodiscard]] bool hasThumbnailsOrdered() const;
    // The world shows the definition's first instance alone, from where it stands, at the
    // thumbnail's size; false, changing nothing, when the definition needs no picture.
    bool setUpDefinitionThumbnail(entt::entity definition);
    // The definition's picture, read from the Art target, becomes its thumbnail.
    void keepDefinitionThumbnail(entt::entity definition);

    // The render's visibility configuration and environment become the world's, in final
    // quality.
    void prepareFinalScene(entt::entity render);
    // Sets the render's still view up on a final target: its camera, sun, exposure, and its
    // height times the camera's ratio by its height.
    void setupImageView(entt::entity render, FinalRenderTarget& target);
    // Sets face 0 to 5 of the render's panorama up: a square of its height, 90 degrees, the
    // camera turned towards the face.
    void setupPanoramaView(entt::entity render, std::uint32_t face, FinalRenderTarget& target);
    // Brings the scene root up to date with the document and applies the render's visibility
    // configuration, before a ray-traced image of the render.
    void prepareRayScene(entt::entity render);
    // Stops the real-time world and makes a new ray-traced target on the kit window.
    void createRayTarget();

    // Makes the thumbnails of the entities marked for one, at most two a frame.
    void updateThumbnails();
    // Refreshes the selected camera's thumbnail from the real-time view once it is older than
    // cameraThumbnailInterval, and ages it by `seconds`.
    void updateCameraThumbnail(double seconds);
    // Fills `thumbnail` with the real-time picture, 400 pixels along its longer side, cut to the
    // camera's ratio (1 without a camera).
    void grabThumbnail(ThumbnailImpl& thumbnail, entt::entity camera);

    // The kit window made by `initialize`; null before it.
    [[nodiscard]] RED::IWindow* kitWindow() const;
    [[nodiscard]] const RenderWindow& hiddenWindow() const;
    // The mirror of the document in the kit, with the real-time world it draws.
    [[nodiscard]] ZavoviManager& zavovi();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The size of a thumbnail rendered through a camera of ratio r: 720 x 720, widened to r x 720
// for r above 1 and heightened to 720 / r for r below 1 (truncated).
[[nodiscard]] glm::uvec2 thumbnailRenderSize(double ratio);

// The camera orientation (Euler degrees) that looks at face 0 to 5 of a panorama: 0 ahead, 1 to
// 3 turned about the camera's y axis by -90, 180 and 90 degrees, 4 and 5 about its x axis by 90
// and -90 degrees. A face above 5 keeps the camera's own rotation.
[[nodiscard]] glm::vec3 panoramaFaceRotation(const glm::vec3& cameraDegrees, std::uint32_t face);

} // namespace quorin::dawn
