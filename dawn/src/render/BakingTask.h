#pragma once

#include "render/RenderSteps.h"

#include "foundation/task/Task.h"

namespace quorin::dawn {

// Bakes the global-illumination cache on a worker thread, reporting 0, the bake's own fractions
// and 1 through the render engine. A bake cancelled through the engine ends the task cancelled,
// with an empty report.
class BakingTask final : public foundation::Task {
public:
    explicit BakingTask(RenderSteps& engine) : Task(Policy::Async), m_engine(engine) {}
    ~BakingTask() override;

protected:
    Code run(double seconds) override;

private:
    static void bakeProgress(float progress, void* data);

    RenderSteps& m_engine;
};

} // namespace quorin::dawn
