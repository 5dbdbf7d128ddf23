#pragma once

#include "foundation/observer/SubjectObserver.h"
#include "render/BakeFailure.h"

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
    // What a message is about; `text` names the path concerned.
    enum MessageCode : std::uint32_t {
        // The folder of an output file does not exist (text: the folder).
        PathNotFound = 0,
        // The kit cannot write an image file of the output's extension (text: the file).
        UnsupportedExtension = 1,
        // A finished image could not be saved (text: the file).
        SaveFailed = 2,
        // The folder of an output file may not be written (text: the folder).
        WriteDenied = 3,
    };

    // A message for the user about the running task's work, sent from the engine's tick.
    virtual void message(std::uint32_t /*code*/, const std::string& /*text*/) {}
    // A bake that could not run and baked nothing, told from the tick that ends its task.
    virtual void bakeFailed(const BakeFailure& /*failure*/) {}

protected:
    ~RenderEngineObserver() = default;
};

} // namespace quorin::dawn
