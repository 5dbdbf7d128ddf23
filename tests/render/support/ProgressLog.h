#pragma once

#include "render/RenderEngineObserver.h"

#include <cstdint>
#include <vector>

namespace quorin::test {

// One progress report of the render engine: its state and the fractions done.
struct ProgressReport {
    std::uint32_t state;
    std::vector<double> fractions;
    bool operator==(const ProgressReport&) const = default;
};

// Records every progress report and every bake failure the render engine tells, in order.
class ProgressLog final : public dawn::RenderEngineObserver {
public:
    using dawn::RenderEngineObserver::RenderEngineObserver;
    void progress(std::uint32_t state, const std::vector<double>& fractions) override {
        reports.push_back({state, fractions});
    }
    void bakeFailed(const dawn::BakeFailure& failure) override { failures.push_back(failure); }
    std::vector<ProgressReport> reports;
    std::vector<dawn::BakeFailure> failures;
};

} // namespace quorin::test
