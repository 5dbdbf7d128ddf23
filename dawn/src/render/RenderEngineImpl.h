#pragma once

#include "render/RenderEngine.h"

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
class RenderWindow;
class ZavoviManager;

// The render engine of the program: the hidden window and its kit window, the mirror of the
// document in the kit (brought up to date and drawn once per idle tick), and the render and
// baking tasks on the engine task list.
class RenderEngineImpl final : public RenderEngine {
public:
    // Makes the task of a render (kind 1 or 3) or a bake (kind 2) of the entities; null when it
    // cannot. Installed by the task subsystem.
    using TaskFactory = std::function<std::shared_ptr<foundation::Task>(
        std::uint32_t kind, const std::vector<std::uint32_t>& entities)>;

    // `tasks` is the engine task list; it may still be under construction and is used only
    // after construction has finished.
    RenderEngineImpl(Document& document, foundation::TaskList& tasks);
    ~RenderEngineImpl() override;

    bool initialize() override;
    void release() override;
    bool startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) override;
    [[nodiscard]] std::uint32_t state() const override;

    // The per-frame update, called by the engine's tick.
    void update(double seconds);
    // The fractions the observers hear on the next update (set by the running task).
    void setProgress(const std::vector<double>& fractions);
    void setTaskFactory(TaskFactory factory);

    // Draws one frame of the real-time world on the hidden window (always when forced, else only
    // while frames are budgeted) and swaps its buffers.
    void drawFrame(bool force);
    // n forced frames; nothing for n < 1.
    void drawFrames(int n);

    // Installs on the kit window the callback that hears the statistics of every ray-traced
    // frame (null removes it); false without a kit window.
    bool setFrameCallback(void (*callback)(const RED::FrameStatistics&, void*), void* data);

    // The kit window made by `initialize`; null before it.
    [[nodiscard]] RED::IWindow* kitWindow() const;
    [[nodiscard]] const RenderWindow& hiddenWindow() const;
    // The mirror of the document in the kit, with the real-time world it draws.
    [[nodiscard]] ZavoviManager& zavovi();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
