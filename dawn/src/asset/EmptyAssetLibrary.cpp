/*
 * Reports the document's asset part cleared or loaded through deferred tasks, and finds no asset
 * for any Uri.
 */
#include "asset/EmptyAssetLibrary.h"

#include "document/Document.h"

namespace quorin::dawn {

EmptyAssetLibrary::EmptyAssetLibrary(System& /*system*/, Document& document, StorageManager& /*storageManager*/)
    : m_document(&document) {}

void EmptyAssetLibrary::clear() {
    reportLater(partCleared);
}

void EmptyAssetLibrary::loadImporterDatabase() {
    reportLater(partLoaded);
}

entt::entity EmptyAssetLibrary::ensureAssetEntity(const Uri& /*uri*/, std::uint32_t /*flags*/) {
    return entt::null;
}

bool EmptyAssetLibrary::restoreEntity(const Uri& /*uri*/, Document& /*document*/, entt::entity /*entity*/) {
    return false;
}

void EmptyAssetLibrary::reportLater(std::uint32_t state) {
    // A local copy lets the task capture the document pointer instead of `this`; the document must
    // still exist when the task runs.
    Document* document = m_document;
    m_tasks.add(foundation::Task::Policy::Deferred, [document, state] {
        document->setPartState(assetPart, state);
        return foundation::Task::Code::Finished;
    });
}

} // namespace quorin::dawn
