#pragma once

namespace quorin::dawn {

class LuaEngine;
class RenderEngine;

// The document-and-engine layer's driver of everything computed each tick: the render engine,
// the engine-wide script state and the engine task list on which render, baking and script
// tasks run. The application initialises it once before the main window shows and shuts it
// down before quitting.
class Engine {
public:
    virtual ~Engine() = default;

    // Initialises the render engine and fills the document with its defaults; false (logged)
    // when the render engine cannot start, which the application treats as fatal. Once it has
    // succeeded, later calls do nothing and return true. A kit window
    // that cannot be made raises std::runtime_error("Failed to create RED window").
    [[nodiscard]] virtual bool initialize() = 0;
    [[nodiscard]] virtual bool isInitialized() const = 0;
    // Ends real-time work and releases the render windows.
    virtual void shutdown() = 0;
    // One engine tick; `seconds` have passed since the previous one.
    virtual void update(double seconds) = 0;
    // Begins replacing the document by a new default one.
    virtual void newDocument() = 0;

    virtual RenderEngine& renderEngine() = 0;
    virtual LuaEngine& luaEngine() = 0;

protected:
    Engine() = default;
    Engine(const Engine&) = default;
    Engine& operator=(const Engine&) = default;
};

} // namespace quorin::dawn
