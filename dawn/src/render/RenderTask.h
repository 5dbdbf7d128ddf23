#pragma once

#include "render/RenderSteps.h"

#include "foundation/task/Task.h"

#include "entt/entt.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace RED {
class FrameStatistics;
}

namespace quorin::dawn {

class Document;
class RenderOperator;

// Renders a list of render entities (shots) one after the other, from the back of the list to
// its front, each through the render operator of its type and path, and saves each finished
// image to the shot's output file. Runs on the polling (GUI) thread, one bounded slice per poll,
// and reports the share of the whole job done through the render engine. Before the first shot
// it checks every output (folder present, extension the kit writes, folder writable); a bad
// output, like a failed save, fails the task with a message to the engine's observers.
class RenderTask final : public foundation::Task {
public:
    // Takes the shots over; `shots` is left empty.
    RenderTask(RenderSteps& engine, Document& document, std::vector<entt::entity>& shots);
    ~RenderTask() override;

    // The statistics callback of ray-traced shots: the first half of a frame is the kit's step 1,
    // the second half its step 4; `data` is the std::atomic<double> receiving the fraction (the
    // kit calls it on its own thread while a step is traced there).
    static void frameProgress(const RED::FrameStatistics& statistics, void* data);

protected:
    Code run(double seconds) override;

private:
    // Sends the message of the first output that cannot be written; false then.
    bool checkOutputs();
    Code startShot(entt::entity shot, double base, bool raytraced);
    Code finishShot(entt::entity shot, const zavovi::ImagePtr& image);
    Code stop(Code code);
    void report(double fraction);
    [[nodiscard]] double shareDone() const;

    RenderSteps& m_engine;
    Document& m_document;
    std::vector<entt::entity> m_shots;
    const std::uint64_t m_total;
    // Shared with the engine: a step traced on the kit's thread may still report into it after
    // the task has stopped.
    std::shared_ptr<std::atomic<double>> m_frameProgress = std::make_shared<std::atomic<double>>(0.0);
    bool m_outputsChecked = false;
    // The frame-statistics callback of a ray-traced shot is on the kit window.
    bool m_callbackInstalled = false;
    std::unique_ptr<RenderOperator> m_operator;
};

// Writes the image to `path` in the format its extension names, through a temporary file next
// to it, so that a failed save leaves no partial file (and any earlier file untouched).
[[nodiscard]] bool saveRenderedImage(RED::IImage2D* image, const std::filesystem::path& path);

} // namespace quorin::dawn
