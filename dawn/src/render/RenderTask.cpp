/*
 * Renders a queue of shots to image files as a deferred task, a small piece per call of run. The
 * first call checks the output paths; after that each shot gets an operator, which is stepped
 * until it yields an image, and the image is saved before the shot leaves the queue. A set
 * m_operator means that a shot is under way, and the number of shots left gives the overall
 * progress. For ray-traced shots the kit's frame callback writes the progress into a shared atomic
 * that run reads. A cancel is looked for between steps.
 */
#include "render/RenderTask.h"

#include "render/RenderEngineObserver.h"
#include "render/RenderOperator.h"
#include "render/manager/LiveEntity.h"
#include "render/zavovi/REDhelpers.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/KindMarkers.h"
#include "document/components/SceneComponents.h"
#include "document/components/StateMarkers.h"

#include "foundation/diagnostics/Log.h"

#include "RED/RED.h"

#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace quorin::dawn {

namespace {

// The kit's rendering steps of a ray-traced frame: its first and its second half.
constexpr int firstHalfStep = 1;
constexpr int secondHalfStep = 4;

// A shot without render data counts as type None and gives null, which startShot turns into a
// failure. Just the panorama operators need the document as well.
std::unique_ptr<RenderOperator> makeOperator(RenderSteps& engine, const Document& document, entt::entity shot,
                                             bool raytraced) {
    const auto* data = document.registry().try_get<RenderDataComponent>(shot);
    const RenderType type = data != nullptr ? data->type : RenderType::None;
    switch (type) {
    case RenderType::Perspective:
        if (raytraced) {
            return std::make_unique<RenderRayImageOperator>(engine, shot);
        }
        return std::make_unique<RenderArtImageOperator>(engine, shot);
    case RenderType::Panorama:
        if (raytraced) {
            return std::make_unique<RenderRayPanoramaOperator>(engine, document, shot);
        }
        return std::make_unique<RenderArtPanoramaOperator>(engine, document, shot);
    case RenderType::None:
        break;
    }
    return nullptr;
}

// u8string gives char8_t units, which are copied one by one into plain chars; the bytes stay
// UTF-8.
std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// An empty code means that the output can be written. The text goes to the observers and the log,
// the reason to the log alone.
struct OutputProblem {
    std::optional<std::uint32_t> code;
    std::string text;
    const char* reason = "";
};

// Whether this user may write into the folder. The owner's write bit counts too, as the render
// panel reads it: a super-user may write where the owner may not.
bool isWritableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder of mode 0555 is refused by its missing owner bit even for a super-user, to whom
    // access() would say yes. The other way round, access() refuses a folder with that bit set
    // that belongs to someone else or lies on a read-only file system.
    const std::filesystem::perms permissions = std::filesystem::status(folder, error).permissions();
    if (error || (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
        return false;
    }
    return ::access(folder.c_str(), W_OK) == 0;
}

// The first reason an image cannot be written to `output`, in the order the user must mend them.
OutputProblem outputProblem(const std::filesystem::path& output) {
    const std::filesystem::path folder = output.parent_path();
    std::error_code error;
    // A bare "shot.png" has an empty parent and is refused here, with the path itself as the text
    // since there is no folder to name. A folder that cannot be examined counts as not found, as
    // the error overload returns false instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        return {RenderEngineObserver::PathNotFound, utf8(folder.empty() ? output : folder), "no such folder"};
    }
    // A path ending in a slash has no file name and is reported like an unknown extension.
    if (!output.has_filename() || !zavovi::canSaveImage(output)) {
        return {RenderEngineObserver::UnsupportedExtension, utf8(output), "the kit writes no such file"};
    }
    if (!isWritableFolder(folder)) {
        return {RenderEngineObserver::WriteDenied, utf8(folder), "the folder may not be written"};
    }
    return {};
}

} // namespace

bool saveRenderedImage(RED::IImage2D* image, const std::filesystem::path& path) {
    if (image == nullptr || path.empty() || !path.has_filename()) {
        return false;
    }
    // The image is first written beside its destination, "shot.png" as "shot.partial.png", and
    // renamed once complete. An earlier image at that path thus survives a failed save, and the
    // same folder keeps the rename within one file system. The extension stays at the end because
    // the file format goes by it.
    std::filesystem::path partial = path;
    partial.replace_filename(path.stem().string() + ".partial" + path.extension().string());
    if (!zavovi::saveImage(image, RED::String(utf8(partial)))) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        QUORIN_LOG("Could not move the rendered image to " + utf8(path) + ": " + error.message());
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

// Takes the shots over and leaves the caller's vector empty. m_total is read from m_shots, so
// m_shots must stay declared before it. The engine and the document are held by reference and must
// outlive the task.
RenderTask::RenderTask(RenderSteps& engine, Document& document, std::vector<entt::entity>& shots)
    : Task(Policy::Deferred), m_engine(engine), m_document(document), m_shots(std::move(shots)),
      m_total(m_shots.size()) {
    shots.clear();
}

RenderTask::~RenderTask() = default;

void RenderTask::frameProgress(const RED::FrameStatistics& statistics, void* data) {
    // The data is the bare atomic, not the task, so a late call for a frame still being drawn
    // needs nothing of the task itself.
    auto* progress = static_cast<std::atomic<double>*>(data);
    if (progress == nullptr) {
        return;
    }
    for (int list = 0; list < statistics.GetVRLStatisticsCount(); ++list) {
        const RED::VRLStatistics& listStatistics = statistics.GetVRLStatistics(list);
        for (int index = 0; index < listStatistics.GetViewpointStatisticsCount(); ++index) {
            const RED::ViewpointStatistics& viewpoint = listStatistics.GetViewpointStatistics(index);
            const double value = viewpoint.GetRenderingProgress();
            // Each half of the frame fills half of the range: a value of 0.4 is stored as 0.2 in
            // the first half and as 0.7 in the second. In other steps the last stored value
            // stands.
            if (viewpoint.GetRenderingStep() == firstHalfStep) {
                progress->store(0.5 * value);
            } else if (viewpoint.GetRenderingStep() == secondHalfStep) {
                progress->store(0.5 + 0.5 * value);
            }
        }
    }
}

foundation::Task::Code RenderTask::run(double /*seconds*/) {
    if (m_shots.empty()) {
        return Code::Finished;
    }
    // Done once, before any shot is drawn, so that a bad path of the last shot does not come to
    // light after all the others were rendered.
    if (!m_outputsChecked) {
        m_outputsChecked = true;
        if (!checkOutputs()) {
            return stop(Code::Failed);
        }
    }
    // Shots are taken from the back, so the last one in the vector is rendered first and removing
    // it is cheap.
    const entt::entity shot = m_shots.back();
    const double base = shareDone();
    const Registry& registry = m_document.registry();
    const bool raytraced = registry.valid(shot) && registry.all_of<RaytracingComponent>(shot);
    // The call that makes the operator draws nothing; its first step comes with the next call.
    if (!m_operator) {
        return startShot(shot, base, raytraced);
    }
    // A cancel stops before the next step, so no image is saved once it was asked for.
    if (state() == Code::CancelRequested) {
        return stop(Code::Cancelled);
    }
    zavovi::ImagePtr image = m_operator->step();
    if (image) {
        return finishShot(shot, image);
    }
    // A null image alone means that more steps are needed, so the operator is asked whether it has
    // given up.
    if (m_operator->failed()) {
        QUORIN_LOG("The render of a shot could not produce its image");
        return stop(Code::Failed);
    }
    // A traced shot's progress comes from the frame callback, an Art shot's from its operator.
    // With one of four shots done and the second half drawn, the report is 0.25 + 0.5 / 4 = 0.375.
    const double shotProgress = raytraced ? m_frameProgress->load() : m_operator->progress();
    report(base + shotProgress / static_cast<double>(m_total));
    // Asked again because the cancel may have arrived during the step; the task then ends without
    // waiting for another call.
    if (state() == Code::CancelRequested) {
        return stop(Code::Cancelled);
    }
    return Code::Running;
}

bool RenderTask::checkOutputs() {
    const Registry& registry = m_document.registry();
    // Goes backwards, in the order of rendering, and stops at the first problem, so the observers
    // get one message. A shot without render data has an empty path and fails as not found.
    for (auto shot = m_shots.rbegin(); shot != m_shots.rend(); ++shot) {
        if (!isLiveEntity<RenderComponent>(m_document, *shot)) {
            continue; // not a render: its turn fails the task
        }
        const auto* data = registry.try_get<RenderDataComponent>(*shot);
        const OutputProblem problem = outputProblem(data != nullptr ? data->output : std::filesystem::path());
        if (problem.code) {
            QUORIN_LOG("Cannot render to '" + problem.text + "': " + problem.reason);
            m_engine.sendMessage(*problem.code, problem.text);
            return false;
        }
    }
    return true;
}

foundation::Task::Code RenderTask::startShot(entt::entity shot, double base, bool raytraced) {
    if (m_shots.size() == m_total) {
        report(0.0);
    }
    if (!isLiveEntity<RenderComponent>(m_document, shot)) {
        QUORIN_LOG("A shot to render is not a render entity of the document");
        return Code::Failed;
    }
    m_operator = makeOperator(m_engine, m_document, shot, raytraced);
    if (!m_operator) {
        QUORIN_LOG("A shot to render has no render type");
        return Code::Failed;
    }
    // Reset before the callback is installed, or the shot would start with the end value of the
    // one before it.
    m_frameProgress->store(0.0);
    if (raytraced) {
        m_callbackInstalled = m_engine.setFrameCallback(&RenderTask::frameProgress, m_frameProgress.get());
    }
    report(base);
    if (state() == Code::CancelRequested) {
        return stop(Code::Cancelled);
    }
    return Code::Running;
}

foundation::Task::Code RenderTask::finishShot(entt::entity shot, const zavovi::ImagePtr& image) {
    const auto* data = m_document.registry().try_get<RenderDataComponent>(shot);
    // Read again from the document, so an output changed since the first check is the one used; a
    // save that fails for it is still reported below.
    const std::filesystem::path output = data != nullptr ? data->output : std::filesystem::path();
    // With the operator gone, the next call of run starts a new shot. The image is held by the
    // caller's pointer and outlives it.
    m_operator.reset();
    if (!saveRenderedImage(image.get(), output)) {
        QUORIN_LOG("Could not save the rendered image to " + utf8(output));
        m_engine.sendMessage(RenderEngineObserver::SaveFailed, utf8(output));
        return stop(Code::Failed);
    }
    // Removed after the save has succeeded, so shareDone counts saved images alone.
    m_shots.pop_back();
    report(shareDone());
    m_callbackInstalled = false;
    m_engine.setFrameCallback(nullptr, nullptr);
    return m_shots.empty() ? Code::Finished : Code::Running;
}

foundation::Task::Code RenderTask::stop(Code code) {
    // The shot's operator holds kit images, and its last frame may still be drawn on the kit's
    // thread: the engine releases it once that frame has ended, and the task stops now.
    m_engine.releaseAfterPicture(std::shared_ptr<RenderOperator>(std::move(m_operator)));
    // After a failed save or output check the operator is already null and an empty pointer was
    // handed over above. The atomic is handed over as well, since the callback may still write to
    // it until the current frame has ended.
    if (m_callbackInstalled) {
        m_callbackInstalled = false;
        m_engine.setFrameCallback(nullptr, nullptr);
        m_engine.releaseAfterPicture(m_frameProgress);
    }
    // Work that ended without completing reports no share done, even when the last traced frame
    // had reached its end before the cancel was seen.
    m_engine.setProgress({});
    return code;
}

void RenderTask::report(double fraction) {
    m_engine.setProgress({fraction});
}

double RenderTask::shareDone() const {
    // With three of four shots left this gives 0.25. m_total is not zero here, because run returns
    // at once for an empty queue.
    const std::uint64_t remaining = m_shots.size();
    return static_cast<double>(m_total - remaining) / static_cast<double>(m_total);
}

} // namespace quorin::dawn
