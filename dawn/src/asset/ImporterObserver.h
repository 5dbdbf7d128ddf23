#pragma once

#include "document/ImporterDescriptor.h"
#include "document/Uri.h"
#include "foundation/id/Uid.h"
#include "foundation/observer/SubjectObserver.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

class AssetLibrary;

// Follows the imports of one asset library: imports that start, progress, ask for a missing
// file, end or are cancelled, and importers and assets that join or leave the document (an
// import recorded, undone or redone, a project loaded or cleared). Every operation does nothing
// by default; the library calls them on the GUI thread, in the order observers attached.
class ImporterObserver : public foundation::SubjectObserver<AssetLibrary, ImporterObserver> {
public:
    explicit ImporterObserver(AssetLibrary& library) : SubjectObserver(library) {}

    virtual void importerAdded(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/) {}
    virtual void importerRemoved(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/) {}
    virtual void assetAdded(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/, const Uri& /*uri*/) {}
    // Every asset of an import joins at once (the import recorded or redone, a project loaded),
    // so that an observer can take them in one block; by default each is added on its own.
    virtual void assetsAdded(AssetLibrary& library, const foundation::Uid& importer, const std::vector<Uri>& uris) {
        for (const Uri& uri : uris) {
            assetAdded(library, importer, uri);
        }
    }
    virtual void assetRemoved(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/, const Uri& /*uri*/) {}
    // Every asset of an import leaves at once (the import undone); by default each leaves on its
    // own, in order.
    virtual void assetsRemoved(AssetLibrary& library, const foundation::Uid& importer, const std::vector<Uri>& uris) {
        for (const Uri& uri : uris) {
            assetRemoved(library, importer, uri);
        }
    }
    virtual void importCancelled(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/) {}
    virtual void importStarted(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/) {}
    virtual void importCancelling(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/) {}
    // An import read back from the project could not be run again from its file.
    virtual void importFailed(const ImporterDescriptor& /*descriptor*/) {}
    // A step of the import `importer` waits for the referenced file `name`, found neither where
    // referenced nor below the import's search folders. Appending folders to `paths` has them
    // searched; leaving it empty skips the file. This is the import's one question: once it is
    // answered, the files still missing are left out without asking.
    virtual void fileNotFound(const foundation::Uid& /*importer*/, const std::string& /*name*/,
                              std::vector<std::filesystem::path>& /*paths*/) {}
    // `number` is the 1-based position of step `stepId` among the import's steps (-1 when it
    // is not one of them).
    virtual void stepProgressed(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/,
                                const double& /*progress*/, std::int32_t /*number*/, std::int32_t /*stepId*/) {}
    virtual void importProgressed(AssetLibrary& /*library*/, const foundation::Uid& /*importer*/,
                                  const double& /*progress*/) {}

protected:
    ~ImporterObserver() = default;
};

} // namespace quorin::dawn
