#pragma once

#include "api/AssetDescriptor.h"
#include "asset/AssetFactory.h"
#include "asset/BaseAsset.h"
#include "asset/ImportStep.h"
#include "document/ImporterDescriptor.h"
#include "io/Versioning.h"
#include "log/Journal.h"
#include "log/LoggerFront.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorin::dawn {

class AssetLibrary;
class InputArchive;
class OutputArchive;
class Storage;

// One import of one source file: the file's descriptor, a queue of numbered steps that the asset
// library runs one at a time, the assets the import makes, the journal of what happened, a
// cancel flag, the use count of each asset in the document and the folders searched for files
// the source refers to. Subclasses read their format in `import` and queue further steps of
// their own; the base does the bookkeeping common to every importer.
//
// Steps run on a worker thread while the GUI thread reads progress, cancels, and answers a
// request for a missing file: the queue, the progress and the missing-file state are guarded.
class AssetImporter : public Versioning<AssetImporter> {
public:
    AssetImporter(const AssetImporter&) = delete;
    AssetImporter& operator=(const AssetImporter&) = delete;
    virtual ~AssetImporter();

    [[nodiscard]] const ImporterDescriptor& descriptor() const noexcept { return m_descriptor; }
    [[nodiscard]] LoggerFront& logger() noexcept { return m_logger; }
    [[nodiscard]] const Journal<ImporterDescriptor>& journal() const noexcept { return m_journal; }
    // The journal's entries, taken out once the import has ended: the library hands them on and
    // the importer, which stays for the import's whole life in the history, keeps none of them.
    [[nodiscard]] std::vector<JournalEntry> takeJournal() { return m_journal.take(); }
    [[nodiscard]] AssetLibrary* library() const noexcept { return m_library; }

    // The descriptor's state: active while the import belongs to the document.
    [[nodiscard]] bool isActive() const noexcept { return m_descriptor.state == 1; }
    void setActive(bool active) noexcept { m_descriptor.state = active ? 1 : 0; }

    // Runs the front step and removes it; true when the queue was already empty. A step that
    // throws stays at the front and its exception reaches the caller.
    [[nodiscard]] bool runNextStep();
    // Runs steps until none is left (true) or one fails (false; the rest stay queued).
    [[nodiscard]] bool runAllSteps();
    [[nodiscard]] bool isFinished() const;
    // Sets the cancel flag when steps are pending (true); otherwise false and no change. A step
    // waiting for a missing file is woken and gives up on it.
    bool cancel();
    [[nodiscard]] bool isCancelled() const noexcept { return m_cancelled.load(); }
    // The progress of the front step's id; {15, -, 1, 1} when nothing is left.
    [[nodiscard]] ImportStep currentStep() const;
    // The 1-based position of a step id among the import's enabled steps; -1 when absent.
    [[nodiscard]] std::int32_t stepNumber(std::int32_t id) const;
    [[nodiscard]] std::uint64_t stepCount() const noexcept { return m_enabledSteps.size(); }
    // Forgets the assets, names, use counts and search paths of a finished run (true); false and
    // no change while steps are pending.
    bool reset();
    // Drops the steps still queued once no runner will take them any more (a cancelled or failed
    // import): the import ends as far as it got, so that it counts as finished and can be reset.
    void abandonSteps();

    [[nodiscard]] const std::vector<std::shared_ptr<BaseAsset>>& assets() const noexcept { return m_assets; }
    // The first asset of this import whose address is `uri`; null when it made none. Looked up
    // by address, so that a walk over every asset of a large import stays proportional to it.
    [[nodiscard]] std::shared_ptr<BaseAsset> findAsset(const Uri& uri) const;
    // Removes this import's assets of `kind` (the others keep their order) and forgets the names
    // handed out for that kind, so that new names of it start afresh.
    void dropAssetsOfType(AssetType kind);

    // Whether the project keeps the import's assets: the descriptor holds an Embedded option,
    // whatever its value. Otherwise the import runs again from its file when the project opens.
    [[nodiscard]] bool isEmbedded() const;
    // The importer record: descriptor, use counts, search paths and, when embedded, the address
    // of each asset (the name of the asset's chunk).
    void save(OutputArchive& out) const;
    // When embedded: writes the chunk of each asset that `storage` does not hold yet and clears
    // the deletion mark of each chunk it holds, from the first asset not written since the last
    // removal on; the removal marks each chunk deleted.
    void writeEmbeddedAssets(Storage& storage);
    void removeEmbeddedAssets(Storage& storage);
    // Writes the chunks of the next assets as `writeEmbeddedAssets` does, a block at a time in one
    // transaction, until every asset is written (true) or `inTime` answers false after a block, so
    // that the end of an import of many assets spreads its writing over several ticks. True at
    // once when not embedded.
    [[nodiscard]] bool writeEmbeddedAssets(Storage& storage, const std::function<bool()>& inTime);
    // An asset's chunk may cost a millisecond to make on a slow machine: the blocks are small.
    static constexpr std::size_t kChunkBlock = 8;
    // Whether every asset's chunk is written since the last removal (always, when not embedded).
    [[nodiscard]] bool embeddedAssetsWritten() const;
    // Whether the import's end is under way: its steps are done or still running, and it is not
    // yet recorded in the history nor given up. Such an import is not saved, and counts as
    // running. Set by the library when it registers a new import.
    [[nodiscard]] bool isRecording() const noexcept { return m_recording.load(); }
    void setRecording(bool recording) noexcept { m_recording.store(recording); }

    [[nodiscard]] std::uint32_t useCount(const Uri& uri) const;
    void incrementUseCount(const Uri& uri);
    // A count already at 0 stays at 0.
    void decrementUseCount(const Uri& uri);
    // The addresses used at least once, in the map's order.
    [[nodiscard]] std::vector<Uri> usedAssets() const;

    // Where a referenced file is: as given, or below a search folder; otherwise the importer
    // publishes its name (missingFileName) and waits for an answer, until the file is found or
    // skipped (none). The user is asked once per run of the import: once an answer has come,
    // every file still missing is left out without a wait. Called from a step.
    [[nodiscard]] std::optional<std::filesystem::path> relocateMissingFile(const std::filesystem::path& path);
    // The search alone: the path itself when it is there (also when what it leads to cannot be
    // looked at, such as a link that loops), else breadth-first below every search folder for a
    // file of the same name. Each folder is searched once, so that links that loop cannot trap
    // the search; a folder that cannot be read is passed over. Never throws.
    [[nodiscard]] std::optional<std::filesystem::path>
    findRelocatedFile(const std::filesystem::path& path) const;
    // The name of the file a step waits for; empty when none.
    [[nodiscard]] std::string missingFileName() const;
    // Appends the folders not yet searched, in order.
    void addSearchPaths(const std::vector<std::filesystem::path>& folders);
    void skipFile(const std::string& name);
    // Ends the wait of the step for its missing file; the import's one question is answered.
    void answer();
    [[nodiscard]] std::vector<std::filesystem::path> searchPaths() const;

    // A name for an asset of `kind` that this import has not handed out yet: `name` itself, else
    // `name` followed by "_" and a number. Every call counts.
    [[nodiscard]] std::string makeUniqueName(AssetType kind, const std::string& name);
    // "importer://<import id>#<asset key>".
    [[nodiscard]] Uri makeAssetUri(AssetType kind, const std::string& name) const;
    // Makes an asset of this import and appends it to the import's assets; null, and nothing
    // appended, when `kind` does not make a T.
    template <typename T>
    std::shared_ptr<T> createAsset(AssetType kind, const Uri& uri, const std::string& name, bool isPrivate,
                                   AssetDescriptor::State state, const std::string& ref) {
        const AssetDescriptor assetDescriptor(kind, uri, name, m_descriptor.id, isPrivate, state, ref);
        auto asset = std::dynamic_pointer_cast<T>(::quorin::dawn::createAsset(assetDescriptor));
        if (asset != nullptr) {
            appendAsset(asset);
        }
        return asset;
    }

protected:
    // `library` is not owned and may be null (an importer registered nowhere).
    AssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor);

    // Reads the source file, makes the assets and queues the subclass's steps; false on failure.
    [[nodiscard]] virtual bool import() = 0;
    // The last step's own work, after the import's options are applied.
    [[nodiscard]] virtual bool finalize() { return true; }

    // Queues `repeat` passes of the enabled steps among `steps` before queue position `insertAt`
    // (at the end when it is past it): pass 0 of every step, then pass 1, and so on. A running
    // step inserts at 1 to put the steps right behind itself. Steps whose id is not enabled for
    // the import's type are dropped.
    void addImportSteps(std::size_t insertAt, const std::vector<ImportStep>& steps, std::uint32_t repeat);

    // The texture asset of an image the source refers to, imported by a nested texture import
    // and adopted by this one; an empty address when that import failed, none when the file is
    // not an image or was skipped before.
    [[nodiscard]] std::optional<Uri> requestTextureAsset(const std::filesystem::path& path);
    // Records a referenced file that stays missing by the hash of its text, in the set that
    // missing textures share; false when it was recorded before.
    [[nodiscard]] bool recordMissingFile(std::uint64_t hash) { return m_reportedMissingTextures.insert(hash).second; }

private:
    friend std::shared_ptr<AssetImporter> loadImporter(const Storage& storage, InputArchive& in,
                                                       std::uint32_t version, AssetLibrary* library);

    [[nodiscard]] bool isEnabled(std::int32_t id) const;
    // Appends to the assets and indexes the asset by its address.
    void appendAsset(const std::shared_ptr<BaseAsset>& asset);
    // Indexes the assets again after some of them were taken out.
    void reindexAssets();
    [[nodiscard]] bool beginStep();
    [[nodiscard]] bool finalizeStep();
    [[nodiscard]] std::optional<Uri> createMissingTextureAsset(const std::string& text);
    // Keeps the entries of a nested texture import in this import's journal.
    void keepNestedJournal(const AssetImporter& nested, bool imported);
    [[nodiscard]] Uri adopt(const std::shared_ptr<BaseAsset>& nested, const std::filesystem::path& resolved);
    [[nodiscard]] std::uint32_t& nameCount(AssetType kind, const std::string& name);

    AssetLibrary* m_library;
    Journal<ImporterDescriptor> m_journal;
    LoggerFront m_logger;
    mutable std::mutex m_stepMutex;
    std::vector<ImportStep> m_steps;
    std::map<std::int32_t, ImportStep> m_progress;
    std::atomic<bool> m_cancelled{false};
    ImporterDescriptor m_descriptor;
    std::vector<std::shared_ptr<BaseAsset>> m_assets;
    // The first asset of each address among m_assets. Steps add to it on the import's thread
    // while the GUI thread looks assets up, hence its own mutex.
    mutable std::mutex m_assetIndexMutex;
    std::unordered_map<Uri, std::shared_ptr<BaseAsset>> m_assetIndex;
    std::map<std::pair<std::int64_t, std::string>, std::uint32_t> m_nameCounts;
    std::unordered_map<Uri, std::uint32_t> m_useCounts;
    mutable std::mutex m_fileMutex;
    std::condition_variable m_fileAnswered;
    std::vector<std::filesystem::path> m_searchPaths;
    std::vector<std::string> m_skippedFiles;
    std::string m_missingFileName;
    // Whether this run's question about missing files has been answered.
    bool m_questionAnswered = false;
    std::vector<std::int32_t> m_enabledSteps;
    std::map<std::filesystem::path, Uri> m_textureCache;
    std::unordered_set<std::uint64_t> m_reportedMissingTextures;
    // How many of the assets, from the first, have their chunks written since the last removal.
    std::size_t m_embeddedWritten = 0;
    std::atomic<bool> m_recording{false};
};

// The importer of an importer type, made for `library` (which may be null). Null for a type no
// importer reads.
[[nodiscard]] std::shared_ptr<AssetImporter> createImporter(AssetLibrary* library,
                                                            const ImporterDescriptor& descriptor);

} // namespace quorin::dawn
