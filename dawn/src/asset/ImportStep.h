#pragma once

#include <cstdint>
#include <functional>

namespace quorin::dawn {

// One step of an import, or (in an importer's progress map) the progress of every step with its
// id. Ids are shared by the importers and the progress display: 0 begins every import, 14
// finalizes it, 15 stands for "nothing left to do".
struct ImportStep {
    // Gets the pass number of the step (0 for a step added once) and answers whether it
    // succeeded.
    using Run = std::function<bool(std::uint32_t pass)>;

    std::int32_t id = 0;
    Run run;
    // Runs planned and runs done for the id.
    std::uint32_t total = 0;
    std::uint32_t done = 0;
};

inline constexpr std::int32_t kBeginStep = 0;
inline constexpr std::int32_t kFinalizeStep = 14;
inline constexpr std::int32_t kNoStepLeft = 15;

} // namespace quorin::dawn
