#pragma once

namespace quorin::dawn {

class Uri;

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

protected:
    AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = default;
    AssetLibrary& operator=(const AssetLibrary&) = default;
};

} // namespace quorin::dawn
