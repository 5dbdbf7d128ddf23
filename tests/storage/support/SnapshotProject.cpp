/*
 * Builds test documents on one storage manager over a temporary folder. The first document and
 * those opened later pass through the same attach step, so they save to and load from the same
 * place. The chunk helpers bypass the documents: each call asks the manager for a new storage and
 * reads or writes the registry chunk in the default table.
 */
#include "storage/support/SnapshotProject.h"

#include "io/RegistrySnapshot.h"

namespace quorin::test {

SnapshotProject::SnapshotProject()
    : m_manager(std::make_unique<dawn::StorageManagerImpl>(m_folder.path(),
                                                           [this](std::uint32_t parts, std::uint32_t state) {
                                                               if (m_document != nullptr) {
                                                                   m_document->setPartState(parts, state);
                                                               }
                                                           })),
      m_document(std::make_unique<TestDocument>()) {
    attach(*m_document);
}

SnapshotProject::~SnapshotProject() {
    // Documents are detached here, in the destructor's body, while the manager and the documents
    // still exist; the members are destroyed after it.
    for (const auto& other : m_others) {
        other->system().detachStorageManager();
    }
    m_document->system().detachStorageManager();
}

TestDocument& SnapshotProject::openAnother() {
    m_others.push_back(std::make_unique<TestDocument>());
    attach(*m_others.back());
    return *m_others.back();
}

std::optional<foundation::DataBuffer> SnapshotProject::chunk() {
    return m_manager->createStorage()->loadChunk(dawn::kRegistryChunk, dawn::Storage::defaultTable);
}

void SnapshotProject::writeChunk(const foundation::DataBuffer& bytes) {
    m_manager->createStorage()->writeCopy(dawn::kRegistryChunk, bytes, {}, dawn::Storage::defaultTable);
}

void SnapshotProject::attach(TestDocument& document) {
    document.system().attachStorageManager(*m_manager);
}

} // namespace quorin::test
