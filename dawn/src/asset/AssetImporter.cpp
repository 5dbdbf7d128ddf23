/*
 * Runs an import as a queue of steps. The constructor queues a begin step, which calls the
 * subclass's import, and a finalize step; import may insert further steps between them, and
 * runNextStep takes them from the front one by one. Assets made on the way go into a list and an
 * index by address, and textures come from nested importers whose assets and journal entries are
 * taken over. Separate mutexes guard the queue with its progress, the missing-file state and the
 * index, and the queue's is released while a step runs.
 */
#include "asset/AssetImporter.h"

#include "asset/AssetKey.h"
#include "asset/ImportCodes.h"
#include "asset/PostImportProcessing.h"
#include "asset/asset/TextureAsset.h"
#include "foundation/system/RegularFile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace quorin::dawn {
namespace {

// The steps each importer type may run, in display order.
std::vector<std::int32_t> enabledStepsOf(ImporterType type) {
    // The list does two jobs: addImportSteps drops steps whose id isn't in it, and stepNumber
    // counts positions in it. The order therefore matters and isn't numeric: in a WavefrontObj
    // import, id 5 is step 4.
    switch (type) {
    case ImporterType::Texture:
    case ImporterType::SketchUp:
    case ImporterType::RawData:
    case ImporterType::Medx:
        return {0, 14, 15};
    case ImporterType::WavefrontObj:
        return {0, 13, 2, 5, 14, 15};
    case ImporterType::SolvaneArchive:
        return {0, 1, 4, 11, 9, 12, 10, 14, 15};
    case ImporterType::SolvaneObject:
        return {0, 1, 4, 14, 15};
    case ImporterType::SolvaneShader:
        return {0, 1, 14, 15};
    case ImporterType::None:
        break;
    }
    return {};
}

// These errors mean that no file can be found under the path. Others, such as denied permission,
// leave open that it is there, and findRelocatedFile then returns the path instead of searching.
bool isMissing(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long || error == std::errc::invalid_argument;
}

// The name a file is shown by: its own, or its folder's for a path that ends with a separator.
std::string shownName(const std::filesystem::path& path) {
    return path.has_filename() ? path.filename().string() : path.parent_path().filename().string();
}

} // namespace

AssetImporter::AssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : m_library(library), m_logger(m_journal, "dawn", std::string(kImporterCategory), LogLevel::Debug),
      m_descriptor(descriptor), m_enabledSteps(enabledStepsOf(descriptor.type)) {
    // Both steps go through the same filter as a subclass's steps. For ImporterType::None the list
    // of enabled ids is empty, so nothing is queued and the import counts as finished from the
    // start.
    addImportSteps(0,
                   {ImportStep{kBeginStep, [this](std::uint32_t) { return beginStep(); }, 0, 0},
                    ImportStep{kFinalizeStep, [this](std::uint32_t) { return finalizeStep(); }, 0, 0}},
                   1);
}

AssetImporter::~AssetImporter() = default;

bool AssetImporter::isEnabled(std::int32_t id) const {
    return std::find(m_enabledSteps.begin(), m_enabledSteps.end(), id) != m_enabledSteps.end();
}

// Builds the entries first, then updates progress and queue together under the lock. With steps A
// and B and a repeat of 2, the queue gets A0, B0, A1, B1. An id that already has progress gets its
// total raised by the repeat, so steps queued in several batches share one count.
void AssetImporter::addImportSteps(std::size_t insertAt, const std::vector<ImportStep>& steps,
                                   std::uint32_t repeat) {
    std::vector<ImportStep> queued;
    for (std::uint32_t pass = 0; pass < repeat; ++pass) {
        for (const ImportStep& step : steps) {
            if (isEnabled(step.id)) {
                // The pass number is bound into the entry here; runNextStep calls each entry with
                // 0, which this wrapper ignores.
                queued.push_back(
                    {step.id, [run = step.run, pass](std::uint32_t) { return run(pass); }, 0, 0});
            }
        }
    }
    const std::lock_guard lock(m_stepMutex);
    for (const ImportStep& step : steps) {
        if (!isEnabled(step.id)) {
            continue;
        }
        const auto found = m_progress.find(step.id);
        if (found != m_progress.end()) {
            found->second.total += repeat;
        } else if (repeat == 1) {
            // A single run shows as four fifths done while it runs.
            m_progress.emplace(step.id, ImportStep{step.id, {}, 5, 4});
        } else {
            m_progress.emplace(step.id, ImportStep{step.id, {}, repeat, 0});
        }
    }
    const auto position = static_cast<std::ptrdiff_t>(std::min(insertAt, m_steps.size()));
    m_steps.insert(m_steps.begin() + position, queued.begin(), queued.end());
}

// Copies the front step out, runs it without the lock and only then removes it. The step stays at
// the front meanwhile, so currentStep reports it and position 1 is the place right behind it.
// Holding m_stepMutex during the run would deadlock once the step called addImportSteps, and the
// copy is needed because such an insertion can move the queue's entries. A step that returns false
// is removed and counted as done too.
bool AssetImporter::runNextStep() {
    ImportStep::Run run;
    std::int32_t id = 0;
    {
        const std::lock_guard lock(m_stepMutex);
        if (m_steps.empty()) {
            return true;
        }
        run = m_steps.front().run;
        id = m_steps.front().id;
    }
    const bool succeeded = run(0);
    const std::lock_guard lock(m_stepMutex);
    m_steps.erase(m_steps.begin());
    auto [entry, inserted] = m_progress.try_emplace(id, ImportStep{id, {}, 0, 0});
    ++entry->second.done;
    return succeeded;
}

bool AssetImporter::runAllSteps() {
    // The emptiness check has to come first: runNextStep answers true for an empty queue, so its
    // result alone would never end the loop.
    while (!isFinished()) {
        if (!runNextStep()) {
            return false;
        }
    }
    return true;
}

bool AssetImporter::isFinished() const {
    const std::lock_guard lock(m_stepMutex);
    return m_steps.empty();
}

// Leaves the queue as it is and doesn't interrupt the running step, unless that step is waiting in
// relocateMissingFile, which looks at the flag when woken.
bool AssetImporter::cancel() {
    {
        const std::lock_guard lock(m_stepMutex);
        if (m_steps.empty()) {
            return false;
        }
        m_cancelled = true;
    }
    m_fileAnswered.notify_all();
    return true;
}

ImportStep AssetImporter::currentStep() const {
    const std::lock_guard lock(m_stepMutex);
    if (m_steps.empty()) {
        return {kNoStepLeft, {}, 1, 1};
    }
    const std::int32_t id = m_steps.front().id;
    const auto found = m_progress.find(id);
    return found == m_progress.end() ? ImportStep{id, {}, 0, 0} : found->second;
}

std::int32_t AssetImporter::stepNumber(std::int32_t id) const {
    const auto found = std::find(m_enabledSteps.begin(), m_enabledSteps.end(), id);
    return found == m_enabledSteps.end() ? -1 : static_cast<std::int32_t>(found - m_enabledSteps.begin()) + 1;
}

bool AssetImporter::reset() {
    if (!isFinished()) {
        return false;
    }
    // The list must be empty before reindexAssets rebuilds the index from it. The count of written
    // chunks goes back to 0 because it counts from the first asset of that list.
    m_assets.clear();
    m_embeddedWritten = 0;
    reindexAssets();
    m_nameCounts.clear();
    m_useCounts.clear();
    const std::lock_guard lock(m_fileMutex);
    m_searchPaths.clear();
    return true;
}

// Must not be called while a step is running: runNextStep erases the front entry after the run and
// relies on its still being there.
void AssetImporter::abandonSteps() {
    const std::lock_guard lock(m_stepMutex);
    m_steps.clear();
}

std::uint32_t AssetImporter::useCount(const Uri& uri) const {
    const auto found = m_useCounts.find(uri);
    return found == m_useCounts.end() ? 0 : found->second;
}

void AssetImporter::incrementUseCount(const Uri& uri) {
    ++m_useCounts[uri];
}

// The subscript creates an entry at 0 for an address not seen before; usedAssets filters such
// entries out. The check keeps the unsigned count from wrapping round to 4294967295.
void AssetImporter::decrementUseCount(const Uri& uri) {
    std::uint32_t& count = m_useCounts[uri];
    if (count > 0) {
        --count;
    }
}

std::vector<Uri> AssetImporter::usedAssets() const {
    std::vector<Uri> used;
    for (const auto& [uri, count] : m_useCounts) {
        if (count > 0) {
            used.push_back(uri);
        }
    }
    return used;
}

// Prepares a run, then hands over to the subclass. The source file's own folder joins the search
// paths, so that files beside or below it are found, and the skipped names and the answered flag
// are cleared, so that this run may ask its question.
bool AssetImporter::beginStep() {
    m_cancelled = false;
    {
        const std::lock_guard lock(m_fileMutex);
        m_searchPaths.push_back(m_descriptor.path.parent_path());
        m_skippedFiles.clear();
        m_questionAnswered = false;
    }
    // No importer opens a FIFO or a device as its file: a FIFO would hold the import until a
    // writer came, a device would be read to no end. A missing file or a folder, which fail at
    // once, are left to the importer, which says so in its own words.
    std::error_code error;
    if (foundation::checkRegularFile(m_descriptor.path) == foundation::FileFault::NotRegular &&
        !std::filesystem::is_directory(m_descriptor.path, error)) {
        m_logger.critical(kNotAFileCode, "The file to import is a device or a FIFO, not a file : {}",
                          m_descriptor.path.string());
        return false;
    }
    return import();
}

bool AssetImporter::finalizeStep() {
    postProcessImport(*this);
    return finalize();
}

std::shared_ptr<BaseAsset> AssetImporter::findAsset(const Uri& uri) const {
    const std::lock_guard lock(m_assetIndexMutex);
    const auto found = m_assetIndex.find(uri);
    return found == m_assetIndex.end() ? nullptr : found->second;
}

// The index keeps the first asset of an address: a later one with the same address is listed, but
// findAsset doesn't return it while the first is there. A null asset is listed without being
// indexed.
void AssetImporter::appendAsset(const std::shared_ptr<BaseAsset>& asset) {
    m_assets.push_back(asset);
    if (asset != nullptr) {
        const std::lock_guard lock(m_assetIndexMutex);
        m_assetIndex.try_emplace(asset->descriptor().uri, asset);
    }
}

void AssetImporter::reindexAssets() {
    const std::lock_guard lock(m_assetIndexMutex);
    m_assetIndex.clear();
    for (const std::shared_ptr<BaseAsset>& asset : m_assets) {
        if (asset != nullptr) {
            m_assetIndex.try_emplace(asset->descriptor().uri, asset);
        }
    }
}

void AssetImporter::dropAssetsOfType(AssetType kind) {
    std::erase_if(m_assets, [kind](const auto& asset) { return asset != nullptr && asset->descriptor().type == kind; });
    // The index still holds the dropped assets, and a remaining asset may now be the first of its
    // address, so it is built anew.
    reindexAssets();
    const auto kindKey = static_cast<std::int64_t>(kind);
    std::erase_if(m_nameCounts, [kindKey](const auto& entry) { return entry.first.first == kindKey; });
}

// Tries the path itself, then its file name below the search folders, level by level. Each
// subfolder met joins the queue, but is checked for the file at once: for "wood.png" and the
// search folder /a, /a/tex/wood.png is returned while /a is still being listed. Locks m_fileMutex
// through searchPaths, so the caller must not hold it.
std::optional<std::filesystem::path>
AssetImporter::findRelocatedFile(const std::filesystem::path& path) const {
    namespace fs = std::filesystem;
    // Every call takes an error code: the names come from the source file and the folders from
    // the user, and nothing about them may end the step with an exception.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) || (error && !isMissing(error))) {
        // There, though perhaps not readable (a link that loops): the caller's check of the file
        // leaves it out with a warning that names it.
        return path;
    }
    const fs::path name = path.filename();
    std::vector<fs::path> queue = searchPaths();
    std::set<fs::path> searched;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // A copy, because push_back below may move the queue's storage; the loop goes by index for
        // the same reason.
        const fs::path folder = queue[i];
        if (!fs::is_directory(fs::status(folder, error))) {
            continue;
        }
        // Comparing canonical paths makes a link back to a parent folder count as already
        // searched. If there is no canonical form to be had, the path as written is compared.
        const fs::path canonical = fs::weakly_canonical(folder, error);
        if (!searched.insert(error ? folder : canonical).second) {
            continue;
        }
        // A folder that cannot be read, or stops being readable, holds nothing to find.
        for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
             entry.increment(error)) {
            std::error_code kindError;
            if (!entry->is_directory(kindError)) {
                if (entry->path().filename() == name) {
                    return entry->path();
                }
                continue;
            }
            queue.push_back(entry->path());
            if (fs::exists(entry->path() / name, kindError)) {
                return entry->path() / name;
            }
        }
    }
    return std::nullopt;
}

// Searches, and publishes the file's name when the search fails. After an answer it searches
// again, since folders may have been added; if the file is still missing, the loop comes round,
// finds m_questionAnswered set and gives up. It blocks its thread, so the answer or the cancel has
// to come from another one.
std::optional<std::filesystem::path> AssetImporter::relocateMissingFile(const std::filesystem::path& path) {
    std::optional<std::filesystem::path> result = findRelocatedFile(path);
    const std::string name = path.filename().string();
    while (!result) {
        std::unique_lock lock(m_fileMutex);
        if (m_questionAnswered ||
            std::find(m_skippedFiles.begin(), m_skippedFiles.end(), name) != m_skippedFiles.end()) {
            return std::nullopt;
        }
        m_missingFileName = name;
        // An emptied name is the sign that the answer has come. The predicate also keeps a
        // spurious wake-up from ending the wait.
        m_fileAnswered.wait(lock, [this] { return m_missingFileName.empty() || m_cancelled.load(); });
        if (m_cancelled.load()) {
            m_missingFileName.clear();
            return std::nullopt;
        }
        // findRelocatedFile locks m_fileMutex itself, and a std::mutex must not be locked twice by
        // one thread.
        lock.unlock();
        result = findRelocatedFile(path);
    }
    return result;
}

std::string AssetImporter::missingFileName() const {
    const std::lock_guard lock(m_fileMutex);
    return m_missingFileName;
}

void AssetImporter::addSearchPaths(const std::vector<std::filesystem::path>& folders) {
    const std::lock_guard lock(m_fileMutex);
    for (const auto& folder : folders) {
        if (std::find(m_searchPaths.begin(), m_searchPaths.end(), folder) == m_searchPaths.end()) {
            m_searchPaths.push_back(folder);
        }
    }
}

// Skips by bare file name, so files of the same name in different folders are skipped together.
// This doesn't wake a waiting step; answer does.
void AssetImporter::skipFile(const std::string& name) {
    const std::lock_guard lock(m_fileMutex);
    m_skippedFiles.push_back(name);
}

// New folders and skipped names should be in place before this call, because the woken step
// searches again straight away and the run asks no second question.
void AssetImporter::answer() {
    {
        const std::lock_guard lock(m_fileMutex);
        m_missingFileName.clear();
        m_questionAnswered = true;
    }
    m_fileAnswered.notify_all();
}

// Returns a copy, so that a long search runs without the lock; folders added meanwhile count from
// the next search on.
std::vector<std::filesystem::path> AssetImporter::searchPaths() const {
    const std::lock_guard lock(m_fileMutex);
    return m_searchPaths;
}

std::uint32_t& AssetImporter::nameCount(AssetType kind, const std::string& name) {
    return m_nameCounts[{static_cast<std::int64_t>(kind), name}];
}

// Asked for "wood" three times, it gives "wood" (count 0), then "wood_1" (count 1, candidate
// free), then finds "wood_1" taken, raises the count of "wood" to 2 and gives "wood_2". Candidates
// are counted as names themselves, so a "wood_1" from the source and a generated one cannot clash.
// Kinds are counted apart.
std::string AssetImporter::makeUniqueName(AssetType kind, const std::string& name) {
    for (;;) {
        std::uint32_t& count = nameCount(kind, name);
        if (count == 0) {
            ++count;
            return name;
        }
        std::string candidate = name + "_" + std::to_string(count);
        std::uint32_t& candidateCount = nameCount(kind, candidate);
        if (candidateCount == 0) {
            ++candidateCount;
            return candidate;
        }
        ++nameCount(kind, name);
    }
}

// The address follows from the import's id, the kind and the name alone, so two assets of one kind
// need different names, as makeUniqueName gives them, to get different addresses.
Uri AssetImporter::makeAssetUri(AssetType kind, const std::string& name) const {
    return Uri(std::string(kImporterScheme), m_descriptor.id.toString(),
               std::to_string(assetKey(kind, name)));
}

// Locates the file, leaves out what cannot be a texture, then runs a nested importer to its end
// inside the current step, so the nested steps don't show in this import's queue or progress.
std::optional<Uri> AssetImporter::requestTextureAsset(const std::filesystem::path& path) {
    const std::optional<std::filesystem::path> resolved = relocateMissingFile(path);
    if (!resolved) {
        return createMissingTextureAsset(path.string());
    }
    if (const auto cached = m_textureCache.find(path); cached != m_textureCache.end()) {
        return cached->second;
    }
    switch (foundation::checkRegularFile(*resolved)) {
    case foundation::FileFault::None:
        break;
    case foundation::FileFault::NotRegular:
        m_logger.leftOut(codeOf(LeftOutCode::TextureNotRegular), shownName(*resolved),
                         "The texture is a folder or a device, not a file : {}", resolved->string());
        return std::nullopt;
    default:
        // There by its name, but what it leads to cannot be looked at: a link that loops, a
        // folder on the way that cannot be searched.
        m_logger.leftOut(codeOf(LeftOutCode::TextureUnreadable), shownName(*resolved),
                         "The texture cannot be read : {}", resolved->string());
        return std::nullopt;
    }
    // With this import's id in the nested descriptor, addresses that the nested import builds with
    // makeAssetUri carry the same id as this import's own.
    const ImporterDescriptor nestedDescriptor(*resolved, m_descriptor.id, m_descriptor.options);
    if (nestedDescriptor.type != ImporterType::Texture) {
        m_logger.leftOut(codeOf(LeftOutCode::TextureUnreadable), shownName(*resolved),
                         "A texture was expected : {}", resolved->string());
        return std::nullopt;
    }
    const std::shared_ptr<AssetImporter> nested = createImporter(m_library, nestedDescriptor);
    Uri result;
    if (nested == nullptr) {
        return result;
    }
    const bool imported = nested->runAllSteps();
    if (imported) {
        for (const auto& asset : nested->assets()) {
            result = adopt(asset, *resolved);
        }
    }
    keepNestedJournal(*nested, imported);
    return result;
}

// A texture that cannot be imported does not end this import, which goes on without it: the
// nested import's failure is this one's warning, and the entry that says what was left out names
// the texture and why.
void AssetImporter::keepNestedJournal(const AssetImporter& nested, bool imported) {
    bool tooLarge = false;
    bool cutShort = false;
    for (JournalEntry entry : nested.journal().entries()) {
        tooLarge = tooLarge || entry.code == kImageTooLargeCode;
        cutShort = cutShort || entry.code == kImageCutShortCode;
        if (!imported && entry.level > LogLevel::Warning) {
            entry.level = LogLevel::Warning;
        }
        m_journal.record(nested.descriptor(), entry);
    }
    if (imported) {
        return;
    }
    const std::filesystem::path& file = nested.descriptor().path;
    // Too large wins when the journal holds both codes; with neither, the texture counts as
    // unreadable.
    const LeftOutCode code = tooLarge   ? LeftOutCode::TextureTooLarge
                             : cutShort ? LeftOutCode::TextureCutShort
                                        : LeftOutCode::TextureUnreadable;
    m_logger.leftOut(codeOf(code), shownName(file), "The texture cannot be imported : {}", file.string());
}

// Copies the nested asset instead of sharing it, so the new name and the private flag touch only
// this import's object. If this import already has an asset of that address, that one is renamed
// and no copy is made. The address is empty when the kind has no copy.
Uri AssetImporter::adopt(const std::shared_ptr<BaseAsset>& nested, const std::filesystem::path& resolved) {
    std::shared_ptr<BaseAsset> taken = findAsset(nested->descriptor().uri);
    if (taken == nullptr) {
        taken = createAssetOfKind(*nested);
        if (taken == nullptr) {
            return {};
        }
        appendAsset(taken);
    }
    taken->setName(resolved.filename().string());
    taken->setPrivate(true);
    const Uri result = taken->descriptor().uri;
    m_textureCache.emplace(resolved, result);
    m_logger.debug("Texture : {}", taken->toString());
    return result;
}

// Makes a private texture asset in the Unfound state that keeps the path text as it was asked for,
// so there is still an address to refer to. The hash of the text is remembered: a second request
// for the same text gets no address, no asset and no journal entry.
std::optional<Uri> AssetImporter::createMissingTextureAsset(const std::string& text) {
    const std::uint64_t hash = fnv1a64(text);
    if (m_reportedMissingTextures.contains(hash)) {
        return std::nullopt;
    }
    const std::string name = std::filesystem::path(text).filename().string();
    const std::string unique = makeUniqueName(AssetType::Texture, name);
    const Uri uri = makeAssetUri(AssetType::Texture, unique);
    const auto texture = createAsset<TextureAsset>(AssetType::Texture, uri, unique, true,
                                                   AssetDescriptor::State::Unfound, "n/a");
    texture->setPath(text);
    m_reportedMissingTextures.insert(hash);
    m_logger.leftOut(codeOf(LeftOutCode::TextureMissing), name, "The texture was not found : {}", text);
    return uri;
}

} // namespace quorin::dawn
