#pragma once

#include "document/observers/DocumentObserver.h"
#include "engine/Engine.h"

#include "foundation/task/TaskList.h"

namespace quorin::dawn {

class DocumentImpl;
class System;

// The engine of a System that renders nothing: it runs the document side of the engine's tick
// (undo and redo requests, auto-save, the asset library's and the document's tasks) and
// suspends that work while the document's content is being replaced, from `clearing` until
// `defaultsCreated` or `loaded`. It serves command-line tools and tests, and stands in for the
// rendering engine until that is wired into the System.
class HeadlessEngine final : public Engine, public DocumentObserver {
public:
    HeadlessEngine(System& system, DocumentImpl& document);
    ~HeadlessEngine() override;
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Marks the engine initialised and gives the document its default content; later calls do
    // nothing.
    bool initialize() override;
    [[nodiscard]] bool isInitialized() const override { return m_initialized; }
    void update(double seconds) override;

    [[nodiscard]] bool isSuspended() const { return m_suspended; }
    // The engine's own work, polled with the tick's seconds while not suspended.
    [[nodiscard]] foundation::TaskList& tasks() { return m_tasks; }

    void clearing() override { m_suspended = true; }
    void defaultsCreated() override { m_suspended = false; }
    void loaded(const std::filesystem::path& /*path*/) override { m_suspended = false; }

private:
    DocumentImpl* m_document;
    foundation::TaskList m_tasks;
    bool m_initialized = false;
    bool m_suspended = false;
};

} // namespace quorin::dawn
