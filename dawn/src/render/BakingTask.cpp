#include "render/BakingTask.h"

namespace quorin::dawn {

BakingTask::~BakingTask() {
    waitForPendingRun();
}

foundation::Task::Code BakingTask::run(double /*seconds*/) {
    m_engine.setProgress({0.0});
    const RenderSteps::BakeEnd end = m_engine.bakeGlobalIllumination(&BakingTask::bakeProgress, this);
    if (end != RenderSteps::BakeEnd::Completed) {
        // A bake cancelled or failed leaves no complete cache: the observers hear that it did
        // not complete, never a 1.0.
        m_engine.setProgress({});
        return end == RenderSteps::BakeEnd::Cancelled ? Code::Cancelled : Code::Failed;
    }
    m_engine.setProgress({1.0});
    return Code::Finished;
}

void BakingTask::bakeProgress(float progress, void* data) {
    auto* task = static_cast<BakingTask*>(data);
    // The bake's own 1.0 is left out: the task reports the end itself once the bake returned.
    if (task == nullptr || progress == 1.0f) {
        return;
    }
    task->m_engine.setProgress({static_cast<double>(progress)});
}

} // namespace quorin::dawn
