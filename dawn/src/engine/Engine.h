#pragma once

namespace quorin::dawn {

// The render engine as the System drives it: initialised once the rendering is up, then updated
// on every tick of the shell's timer with the seconds since the previous tick.
class Engine {
public:
    virtual ~Engine() = default;

    // Brings the engine up and, on success, fills the document with its default content.
    // Returns whether the engine is now initialised.
    virtual bool initialize() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    // One tick: applies the document's queued undo and redo, advances the engine's work and the
    // document's auto-save unless suspended, then polls the asset library's and the document's
    // tasks in any case.
    virtual void update(double seconds) = 0;

protected:
    Engine() = default;
    Engine(const Engine&) = default;
    Engine& operator=(const Engine&) = default;
};

} // namespace quorin::dawn
