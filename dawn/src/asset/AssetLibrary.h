#pragma once

#include "document/Uri.h"
#include "io/Thumbnail.h"

#include "foundation/id/Uid.h"

#include <memory>
#include <vector>

namespace quorin::dawn {

class BaseAsset;

// The document's asset library: the assets of the project's imports, generated assets and
// overlays, addressed by Uri. The document keeps the library's per-asset use counts in step
// with the addresses its entities hold.
class AssetLibrary {
public:
    virtual ~AssetLibrary() = default;

    // Raise or lower by one the use count of the asset that `uri` names, in the records of the
    // import that `uri` names; nothing when no import record matches.
    virtual void incrementAssetUse(const Uri& uri) = 0;
    virtual void decrementAssetUse(const Uri& uri) = 0;

    // The asset that `uri` names; null when the library holds none. A library without assets
    // always answers null.
    [[nodiscard]] virtual std::shared_ptr<BaseAsset> findAsset(const Uri& /*uri*/) { return nullptr; }

    // The addresses of the assets that the import `importer` made, in the order it made them;
    // empty for an unknown import. A library without imports always answers empty.
    [[nodiscard]] virtual std::vector<Uri> importerAssets(const foundation::Uid& /*importer*/) { return {}; }

    // The thumbnail of the texture asset that `uri` names, sampled from its image and showing
    // `transparency` (0 to 1) like a colour thumbnail; empty when the library holds no image
    // for it. By default the texture is looked up with findAsset.
    [[nodiscard]] virtual ThumbnailImpl textureThumbnail(const Uri& uri, double transparency);

protected:
    AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = default;
    AssetLibrary& operator=(const AssetLibrary&) = default;
};

} // namespace quorin::dawn
