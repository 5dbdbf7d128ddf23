#pragma once

#include "document/ImporterDescriptor.h"
#include "document/ImporterOption.h"
#include "document/Uri.h"
#include "foundation/id/Uid.h"
#include "foundation/observer/Subject.h"
#include "io/Thumbnail.h"
#include "log/LoggerFront.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::dawn {

class BaseAsset;
class ImporterObserver;
struct AssetDescriptor;

// The document's asset library: the assets of the project's imports, generated assets and
// overlays, addressed by Uri. It imports files step by step from the engine's tick, tells its
// ImporterObservers how imports go, and keeps the per-asset use counts in step with the
// addresses the document's entities hold.
//
// Every operation but the use counts has a default that holds nothing and does nothing, so that
// documents of tools and tests may stand on a library of their own without imports.
class AssetLibrary : public foundation::Subject<ImporterObserver> {
public:
    virtual ~AssetLibrary() = default;

    // The active imports, and the addresses of the assets an import made, in creation order
    // (empty for an unknown import).
    [[nodiscard]] virtual std::vector<foundation::Uid> importers() const { return {}; }
    [[nodiscard]] virtual std::vector<Uri> importerAssets(const foundation::Uid& /*importer*/) const { return {}; }
    // The descriptor of an active import; empty for an unknown or inactive one.
    [[nodiscard]] virtual std::optional<ImporterDescriptor> importerDescriptor(const foundation::Uid& /*importer*/) const {
        return std::nullopt;
    }
    // The descriptor of the imported asset at `uri`, whatever the state of its import.
    [[nodiscard]] virtual std::optional<AssetDescriptor> assetDescriptor(const Uri& uri) const;
    // A copy of the import's logger; empty for an unknown import.
    [[nodiscard]] virtual std::optional<LoggerFront> importerLogger(const foundation::Uid& /*importer*/) const {
        return std::nullopt;
    }
    // The active import of the file; the nil identifier when there is none.
    [[nodiscard]] virtual foundation::Uid importerOfFile(const std::filesystem::path& /*path*/) const { return {}; }
    // The addresses the imported asset at `uri` refers to.
    [[nodiscard]] virtual std::vector<Uri> assetDependencies(const Uri& /*uri*/) const { return {}; }
    // The thumbnail of the imported asset at `uri`; an empty one when there is no such asset.
    [[nodiscard]] virtual const ThumbnailImpl& assetThumbnail(const Uri& uri) const;

    // Queues the import of the file; how it goes is told to the ImporterObservers.
    virtual void import(const std::filesystem::path& /*path*/, const std::vector<ImporterOption>& /*options*/) {}
    // The same for a file that may be recorded in the library already: such a file is reported
    // ("already exists in the list", code 1) instead of being imported a second time.
    virtual void importList(const std::filesystem::path& /*path*/, const std::vector<ImporterOption>& /*options*/) {}
    // What the library holds of an earlier import of the file, for a user who imports it again:
    // a file has one import at a time.
    enum class EarlierImport {
        None,
        // Its steps still run.
        Running,
        // Recorded, and no entity of the document uses its assets: it can be replaced.
        Unused,
        // Recorded, and the document's entities use its assets.
        Used,
    };
    [[nodiscard]] virtual EarlierImport earlierImport(const std::filesystem::path& /*path*/) const {
        return EarlierImport::None;
    }
    // Imports the file anew in place of its earlier import, which no entity uses: the earlier
    // one and its assets leave the library, then the file is imported as it is now. False, with
    // nothing done, when the file has no such earlier import.
    virtual bool replaceImport(const std::filesystem::path& /*path*/,
                               const std::vector<ImporterOption>& /*options*/) {
        return false;
    }
    // Called by an ImporterObserver from fileNotFound when it will answer later (it asks the user
    // outside the engine's tick): the step keeps waiting and the question comes again at a later
    // tick, instead of the file being skipped.
    virtual void postponeMissingFileAnswer() {}
    [[nodiscard]] virtual bool alwaysFalse() const { return false; }
    // The entities of the import's top-level assets (null for an asset without a usable entity).
    virtual std::vector<entt::entity> importEntities(const foundation::Uid& /*importer*/) { return {}; }
    // The entity of the asset at `uri`, made when needed; null when there is no usable asset.
    virtual entt::entity assetEntity(const Uri& /*uri*/) { return entt::null; }
    // Queues an import whose result is placed in the document once it is recorded.
    virtual void importAndInstantiate(const std::filesystem::path& /*path*/,
                                      const std::vector<ImporterOption>& /*options*/) {}
    // Places a whole import, or the asset at `uri` at `position` under `parent`.
    virtual void instantiateImport(const foundation::Uid& /*importer*/) {}
    virtual void instantiate(const Uri& /*uri*/, const glm::vec3& /*position*/, entt::entity /*parent*/) {}
    // Polls the library's background work once, without waiting.
    virtual void runTasks() {}
    // Asks a running import to stop after its current step.
    virtual void cancelImport(const foundation::Uid& /*importer*/) {}
    // Puts a material asset into a slot of an object definition, in one undo step.
    virtual void assignMaterial(const Uri& /*material*/, entt::entity /*definition*/, std::uint64_t /*slot*/) {}
    // Whether an active import still has steps to run.
    [[nodiscard]] virtual bool isImporting() const { return false; }
    // The number of imports the library knows, active or not.
    [[nodiscard]] virtual std::size_t importerCount() const { return 0; }
    // Whether no active import runs without having been asked to stop.
    [[nodiscard]] virtual bool isIdle() const { return true; }

    // Raise or lower by one the use count of the asset that `uri` names, in the records of the
    // import that `uri` names; nothing when no import record matches.
    virtual void incrementAssetUse(const Uri& uri) = 0;
    virtual void decrementAssetUse(const Uri& uri) = 0;

    // The asset that `uri` names; null when the library holds none. A library without assets
    // always answers null.
    [[nodiscard]] virtual std::shared_ptr<BaseAsset> findAsset(const Uri& /*uri*/) { return nullptr; }

    // The thumbnail of the texture asset that `uri` names, sampled from its image and showing
    // `transparency` (0 to 1) like a colour thumbnail; empty when the library holds no image
    // for it. By default the texture is looked up with findAsset.
    [[nodiscard]] virtual ThumbnailImpl textureThumbnail(const Uri& uri, double transparency);

protected:
    AssetLibrary() = default;
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;
};

} // namespace quorin::dawn
