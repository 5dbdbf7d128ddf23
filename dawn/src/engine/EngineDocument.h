#pragma once

namespace quorin::dawn {

// What the engine drives of the document beyond the `Document` interface: filling it with its
// defaults, starting a new one, and the document-side work of every tick. The document
// implementation provides it next to `Document`.
class EngineDocument {
public:
    virtual ~EngineDocument() = default;

    // Makes sure the overlay assets exist, creates the default entities and then tells the
    // document's observers that the defaults exist.
    virtual void resetToDefaults() = 0;
    // Tells the observers that the content is about to be replaced and queues the building of
    // a new default document on the document's task list.
    virtual void newDocument() = 0;
    // Advances the auto-save timer; writes the working copy when due and modified.
    virtual void autoSave(double seconds) = 0;
    // One pass of the asset library's task list (the imports).
    virtual void runAssetTasks() = 0;
    // Polls the document's own task list.
    virtual void updateTasks() = 0;

protected:
    EngineDocument() = default;
    EngineDocument(const EngineDocument&) = default;
    EngineDocument& operator=(const EngineDocument&) = default;
};

} // namespace quorin::dawn
