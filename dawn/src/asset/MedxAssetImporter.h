#pragma once

#include "asset/AssetImporter.h"
#include "online/MediaPackageRecords.h"

#include <filesystem>
#include <map>
#include <memory>

namespace quorin::dawn {

class MediaManager;
class SqlStorage;

// Imports a media package: a chunk store holding media under their media ids in the tables
// "medx_info", "asset_info", "asset_content" and "medx_cover". The package's root media and,
// recursively, the media it depends on inside the package each become one asset; the references
// between them are then rewritten to the new assets' addresses. The root and the materials are
// public, the other dependencies private.
//
// A package is outside input: it is opened read-only and never written; a dependency names a
// chunk of the same file and is looked up only there, whatever its text; a damaged chunk fails
// the import with a journal entry.
class MedxAssetImporter final : public AssetImporter {
public:
    // `mediaManager` (not owned, may be null) gives the media store's local package file.
    MedxAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor,
                      const MediaManager* mediaManager = nullptr);

    // Imports the media `mediaId` of the package at `path`, or its first media when the id is
    // empty (the id is then set). False when there is no file, no such media, or the root
    // media cannot be loaded, and when `userStore` is set (the file is the signed-in user's
    // store) and the store records another owner than the user it is named after. Throws for a
    // damaged package (see import, which catches).
    [[nodiscard]] bool importPackage(const std::filesystem::path& path, MediaId& mediaId, bool userStore = false);

protected:
    // Imports the media that the descriptor's path names: a media of the media store's local
    // package, or the root media of a package file. A damaged package fails with a CRITICAL
    // journal entry naming the fault.
    [[nodiscard]] bool import() override;

private:
    using LoadedMedia = std::map<MediaId, std::shared_ptr<BaseAsset>>;

    // Loads one media and, recursively, the media it depends on; false when this media was
    // loaded already or cannot be loaded. `depth` bounds the recursion.
    [[nodiscard]] bool loadMedia(const SqlStorage& package, const MediaId& mediaId, UriMap& remap,
                                 LoadedMedia& loaded, std::uint32_t depth);

    const MediaManager* m_mediaManager;
};

} // namespace quorin::dawn
