#include "document/ImporterObserverHandler.h"

#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/SharedNames.h"

#include <optional>

namespace quorin::dawn {

void ImporterObserverHandler::importerAdded(AssetLibrary& /*library*/, const foundation::Uid& importer) {
    // The imports that a load brings back (a backup's) are the project's own, not a first import.
    if (!m_document->path().empty() || m_document->isReplacing() || m_library->importerCount() != 1) {
        return;
    }
    // A name the user gave the project is kept: only the default one gives way to the file's.
    if (m_document->name() != kDefaultProjectName) {
        return;
    }
    const std::optional<ImporterDescriptor> descriptor = m_library->importerDescriptor(importer);
    if (!descriptor.has_value()) {
        return;
    }
    const std::u8string stem = descriptor->path.stem().u8string();
    m_document->setName(std::string(stem.begin(), stem.end()));
}

} // namespace quorin::dawn
