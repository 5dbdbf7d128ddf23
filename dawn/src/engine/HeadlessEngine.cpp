#include "engine/HeadlessEngine.h"

#include "asset/EmptyAssetLibrary.h"
#include "document/DocumentImpl.h"

#include "foundation/command/CommandStack.h"

namespace quorin::dawn {

HeadlessEngine::HeadlessEngine(System& /*system*/, DocumentImpl& document)
    : DocumentObserver(document), m_document(&document) {}

HeadlessEngine::~HeadlessEngine() = default;

bool HeadlessEngine::initialize() {
    if (m_initialized) {
        return true;
    }
    m_initialized = true;
    m_document->resetToDefaults();
    return true;
}

void HeadlessEngine::update(double seconds) {
    if (!m_suspended) {
        m_document->commandStack().processRequests();
        m_tasks.update(seconds);
        m_document->autoSave(seconds);
    }
    m_document->assetLibraryImpl().tasks().update(0.0);
    m_document->updateTasks();
}

} // namespace quorin::dawn
