#pragma once

#include "foundation/observer/SubjectObserver.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorin::dawn {

class RenderEngine;

// Told of the render engine's running task.
class RenderEngineObserver : public foundation::SubjectObserver<RenderEngine, RenderEngineObserver> {
public:
    using SubjectObserver::SubjectObserver;

    // The running work of the render engine state (1 render, 2 bake, 3 render of the second
    // kind): one fraction in [0, 1] per piece of work; empty when the work ended without
    // completing.
    virtual void progress(std::uint32_t /*state*/, const std::vector<double>& /*fractions*/) {}
    // A message for the user.
    virtual void message(std::uint32_t /*code*/, const std::string& /*text*/) {}

protected:
    ~RenderEngineObserver() = default;
};

} // namespace quorin::dawn
