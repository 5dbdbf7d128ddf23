#include "document/SelectionManagerImpl.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/SelectionObserver.h"
#include "document/components/Components.h"
#include "io/Storage.h"
#include "io/StorageManager.h"
#include "log/LoggerFront.h"
#include "system/System.h"

#include "foundation/buffer/DataBuffer.h"
#include "foundation/buffer/DataBufferInputStream.h"
#include "foundation/buffer/DataBufferOutputStream.h"

#include <cereal/archives/binary.hpp>
#include <cereal/archives/json.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorin::dawn {
namespace {

using foundation::DataBuffer;
using Selection = std::vector<entt::entity>;
// The selections as the chunk holds them: context name to raw entity ids. Built by inserting,
// so that of two contexts with the same name the first is kept.
using NamedSelections = std::map<std::string, std::vector<std::uint32_t>>;

// The binary archive writes the version in the machine's order; the chunk holds it little-endian.
static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kVersionSize = sizeof(std::uint32_t);
// The chunk's JSON nests four deep (root, contexts, one context, its ids). The parser descends
// recursively, so a damaged chunk of deeply nested brackets would exhaust the stack before the
// parser could report it; such text is refused up front.
constexpr int kMaxNesting = 16;

constexpr std::uint64_t contextMask(SelectionContext context) {
    return static_cast<std::uint64_t>(context);
}

bool containsId(const Selection& sortedIds, entt::entity entity) {
    return std::binary_search(sortedIds.begin(), sortedIds.end(), entity);
}

Selection sortedCopy(Selection ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Appends the ids, sorts the list and drops repeats. True when the list is not what it was: it
// grew, or (for a list read from a chunk in another order or with repeats) it was put in order.
bool addIds(Selection& stored, const Selection& ids) {
    if (ids.empty()) {
        return false;
    }
    const Selection before = stored;
    stored.insert(stored.end(), ids.begin(), ids.end());
    std::sort(stored.begin(), stored.end());
    stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
    return stored != before;
}

// Removes every stored id that is among `ids`, keeping the order of the others.
bool removeIds(Selection& stored, const Selection& ids) {
    if (stored.empty()) {
        return false;
    }
    const Selection removed = sortedCopy(ids);
    const auto kept = std::remove_if(stored.begin(), stored.end(),
                                     [&](entt::entity entity) { return containsId(removed, entity); });
    const bool changed = kept != stored.end();
    stored.erase(kept, stored.end());
    return changed;
}

// An identical list changes nothing; any other, even the same ids in another order, counts as
// a change when something was selected before or is selected now.
bool replaceIds(Selection& stored, const Selection& ids) {
    if (stored == ids) {
        return false;
    }
    const bool hadSelection = !stored.empty();
    stored.clear();
    const bool grew = addIds(stored, ids);
    return hadSelection || grew;
}

bool toggleIds(Selection& stored, const Selection& ids) {
    const Selection selected = sortedCopy(stored);
    Selection leaving;
    Selection joining;
    for (const entt::entity entity : ids) {
        (containsId(selected, entity) ? leaving : joining).push_back(entity);
    }
    const bool added = addIds(stored, joining);
    const bool removed = removeIds(stored, leaving);
    return added || removed;
}

bool clearIds(Selection& stored) {
    const bool changed = !stored.empty();
    stored.clear();
    return changed;
}

bool isKnownContext(std::uint64_t context) {
    switch (static_cast<SelectionContext>(context)) {
    case SelectionContext::AssetManager:
    case SelectionContext::VisibilityConfig:
    case SelectionContext::SceneGraph:
    case SelectionContext::View:
    case SelectionContext::Camera:
    case SelectionContext::Environment:
        return true;
    case SelectionContext::None:
        break;
    }
    return false;
}

// Refuses text whose arrays and objects nest deeper than the chunk ever does.
void checkNesting(const DataBuffer& chunk, std::size_t offset) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = offset; i < chunk.size(); ++i) {
        const char character = static_cast<char>(chunk[i]);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (character == '\\') {
                escaped = true;
            } else if (character == '"') {
                inString = false;
            }
            continue;
        }
        if (character == '"') {
            inString = true;
        } else if (character == '[' || character == '{') {
            if (++depth > kMaxNesting) {
                throw cereal::Exception("JSON Parsing failed - nested too deeply");
            }
        } else if (character == ']' || character == '}') {
            --depth;
        }
    }
}

NamedSelections readSelections(const DataBuffer& chunk, foundation::DataBufferInputStream& stream) {
    checkNesting(chunk, kVersionSize);
    NamedSelections named;
    cereal::JSONInputArchive archive(stream);
    archive(cereal::make_nvp("contexts", named));
    return named;
}

} // namespace

SelectionManagerImpl::SelectionManagerImpl(System& system) : m_selections(8), m_system(&system) {
    m_selections.max_load_factor(1.0F);
}

SelectionManagerImpl::~SelectionManagerImpl() = default;

std::optional<bool> SelectionManagerImpl::select(const std::vector<entt::entity>& ids, std::uint64_t context,
                                                 std::uint32_t mode) {
    if (isRefused(ids, context, mode)) {
        return std::nullopt;
    }
    Selection& stored = m_selections[context];
    bool changed = false;
    switch (mode) {
    case Replace:
        changed = replaceIds(stored, ids);
        break;
    case Toggle:
        changed = toggleIds(stored, ids);
        break;
    case Add:
        changed = addIds(stored, ids);
        break;
    case Remove:
        changed = removeIds(stored, ids);
        break;
    case Clear:
        changed = clearIds(stored);
        break;
    default:
        return false;
    }
    if (changed) {
        // A copy: an observer may change the selections while the others are still being told.
        const Selection current = stored;
        tellObservers(current, context);
    }
    return changed;
}

std::vector<entt::entity> SelectionManagerImpl::selection(std::uint64_t context) const {
    const auto found = m_selections.find(context);
    return found == m_selections.end() ? Selection{} : found->second;
}

void SelectionManagerImpl::clear() {
    // The map is emptied before anyone is told, so that an observer asking for a selection, or
    // selecting anew, already sees the cleared state.
    const auto previous = std::exchange(m_selections, {});
    m_selections.rehash(8);
    for (const auto& [context, stored] : previous) {
        if (isKnownContext(context)) {
            tellObservers({}, context);
        }
    }
    m_system->document().setPartState(selectionPart, partCleared);
}

bool SelectionManagerImpl::load(StorageManager& storageManager) {
    std::optional<DataBuffer> chunk =
        storageManager.createStorage()->loadChunk(chunkName, Storage::defaultTable);
    if (!chunk) {
        return false;
    }
    foundation::DataBufferInputStream stream(*chunk);
    std::uint32_t version = 0;
    {
        cereal::BinaryInputArchive archive(stream);
        archive(version);
    }
    // Bytes of another version, or no selection at all (random bytes), are not read as one.
    if (version != classVersion) {
        throw std::runtime_error("the selection is of version " + std::to_string(version) +
                                 ", which this program does not read");
    }
    const NamedSelections named = readSelections(*chunk, stream);
    const Registry& registry = registryOf(m_system->document());
    std::size_t unknown = 0;
    for (const auto& [name, rawIds] : named) {
        Selection& stored = m_selections[contextMask(selectionContextFromString(name))];
        stored.clear();
        for (const std::uint32_t rawId : rawIds) {
            const auto entity = static_cast<entt::entity>(rawId);
            // An id the file's own entities do not have would make every reader of the selection
            // touch an entity that does not exist.
            if (registry.valid(entity) && !registry.all_of<UndeadComponent>(entity)) {
                stored.push_back(entity);
            } else {
                ++unknown;
            }
        }
    }
    if (unknown > 0) {
        LoggerFront(*m_system, "dawn", "selection", LogLevel::Info)
            .warning("load() : the project's selection names {} entities the project does not have; they are "
                     "left out",
                     unknown);
    }
    const std::vector<std::pair<std::uint64_t, Selection>> loaded(m_selections.begin(), m_selections.end());
    for (const auto& [context, stored] : loaded) {
        tellObservers(stored, context);
    }
    return true;
}

void SelectionManagerImpl::save(StorageManager& storageManager) const {
    NamedSelections named;
    for (const auto& [context, stored] : m_selections) {
        std::vector<std::uint32_t> rawIds;
        rawIds.reserve(stored.size());
        std::transform(stored.begin(), stored.end(), std::back_inserter(rawIds),
                       [](entt::entity entity) { return entt::to_integral(entity); });
        named.emplace(selectionContextToString(static_cast<SelectionContext>(context)), std::move(rawIds));
    }

    DataBuffer bytes;
    {
        foundation::DataBufferOutputStream stream(bytes);
        {
            cereal::BinaryOutputArchive archive(stream);
            archive(classVersion);
        }
        // Four spaces of indentation; the archive closes its root object when it goes.
        cereal::JSONOutputArchive archive(stream, cereal::JSONOutputArchive::Options::Default());
        archive(cereal::make_nvp("contexts", named));
    }
    storageManager.createStorage()->write(chunkName, std::move(bytes), Storage::Options{},
                                          Storage::defaultTable);
}

bool SelectionManagerImpl::isRefused(const std::vector<entt::entity>& ids, std::uint64_t context,
                                     std::uint32_t mode) const {
    switch (static_cast<SelectionContext>(context)) {
    case SelectionContext::AssetManager:
        return false;
    case SelectionContext::SceneGraph:
        return startsWithGround(ids);
    case SelectionContext::Environment:
    case SelectionContext::Camera:
    case SelectionContext::View:
    case SelectionContext::VisibilityConfig:
        // These places always show exactly one entity.
        return ids.size() != 1 || mode != Replace;
    case SelectionContext::None:
        break;
    }
    return true;
}

bool SelectionManagerImpl::startsWithGround(const std::vector<entt::entity>& ids) const {
    if (ids.empty()) {
        return false;
    }
    const Registry& registry = registryOf(m_system->document());
    const entt::entity first = ids.front();
    return registry.valid(first) && registry.all_of<GroundComponent>(first) &&
           !registry.all_of<UndeadComponent>(first);
}

void SelectionManagerImpl::tellObservers(const std::vector<entt::entity>& selection,
                                         std::uint64_t context) const {
    notify(&SelectionObserver::selectionChanged, selection, context);
}

} // namespace quorin::dawn
