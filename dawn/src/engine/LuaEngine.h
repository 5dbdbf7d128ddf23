#pragma once

namespace quorin::foundation {
class TaskList;
}

namespace quorin::dawn {

class Document;

// The engine-wide script state with the program's globals, owned by the engine.
class LuaEngine {
public:
    virtual ~LuaEngine() = default;

    // Registers the document-side script API for `document` on the script state; script tasks
    // go on `tasks`.
    virtual void bindDocument(Document& document, foundation::TaskList& tasks) = 0;

protected:
    LuaEngine() = default;
    LuaEngine(const LuaEngine&) = default;
    LuaEngine& operator=(const LuaEngine&) = default;
};

} // namespace quorin::dawn
