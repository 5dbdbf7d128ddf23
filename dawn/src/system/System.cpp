#include "system/System.h"

#include <stdexcept>
#include <utility>

namespace quorin::dawn {

System::System(std::filesystem::path rootPath) : m_rootPath(std::move(rootPath)) {}

System::~System() = default;

Document& System::document() const {
    if (m_document == nullptr) {
        throw std::logic_error("System: no document is attached");
    }
    return *m_document;
}

StorageManager& System::storageManager() const {
    if (m_storageManager == nullptr) {
        throw std::logic_error("System: no storage manager is attached");
    }
    return *m_storageManager;
}

} // namespace quorin::dawn
