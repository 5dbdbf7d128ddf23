#pragma once

#include "asset/ImporterObserver.h"

namespace quorin::dawn {

class AssetLibrary;
class Document;

// Names a project that was never opened or saved after the file of its first import: the user
// who imports "House.obj" into a new document works on "House", unless they named the project
// already. A member of the document, attached to its asset library.
class ImporterObserverHandler final : public ImporterObserver {
public:
    ImporterObserverHandler(Document& document, AssetLibrary& library)
        : ImporterObserver(library), m_document(&document), m_library(&library) {}
    ~ImporterObserverHandler() = default;
    ImporterObserverHandler(const ImporterObserverHandler&) = delete;
    ImporterObserverHandler& operator=(const ImporterObserverHandler&) = delete;

    // An import was recorded: the document takes the imported file's name without its folder
    // and extension, when it has no file of its own, still has the default name and this is the
    // only import it knows; not while a load replaces the content.
    void importerAdded(AssetLibrary& library, const foundation::Uid& importer) override;

private:
    Document* m_document;
    AssetLibrary* m_library;
};

} // namespace quorin::dawn
