/*
 * Turns the saved entities of an EnTT registry into one chunk of bytes and rebuilds them from it.
 * A version word comes first, then one pool for each type in SnapshotPools; writing and reading
 * expand the same list, so its order and members are part of the format. Reading checks counts,
 * identifiers, the scene hierarchy, leftover bytes and missing archetypes, and throws at the first
 * failure. A failed read can leave entities behind, so loadRegistrySnapshot clears the registry
 * before passing the exception on.
 */
#include "io/RegistrySnapshot.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "io/Storage.h"
#include "io/snapshot/BinaryArchives.h"
#include "io/snapshot/IdentityRecords.h"
#include "io/snapshot/MaterialRecords.h"
#include "io/snapshot/SceneRecords.h"
#include "io/snapshot/SettingsRecords.h"
#include "io/snapshot/SnapshotPools.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <type_traits>
#include <unordered_map>

namespace quorin::dawn {
namespace {

// The reader accepts this value alone, so raising it shuts out every snapshot saved before unless
// the reader learns the older layout.
constexpr std::uint32_t kRegistryVersion = 1;
// The registry's bit in the document's readiness table, and its loaded state.
constexpr std::uint32_t kRegistryPart = 4;
constexpr std::uint32_t kPartLoaded = 2;
// The fewest bytes a record takes: the identifier and at least one byte of body.
constexpr std::uint64_t kMinimumRecordBytes = 5;

using Traits = entt::entt_traits<entt::entity>;

// The text holds index and version together: with EnTT's default 20 index bits, index 5 at version
// 1 reads 0x100005.
std::string hexIdentifier(entt::entity entity) {
    std::ostringstream text;
    text << "0x" << std::hex << entt::to_integral(entity);
    return text.str();
}

// The archive through which EnTT's snapshot writes: counts and identifiers as u32, components
// as their records.
class RecordWriter {
public:
    explicit RecordWriter(OutputArchive& out) : m_out(&out) {}

    // For a u32 both overloads fit equally well, and the one that is not a template wins, so
    // counts never reach writeRecord.
    void operator()(const std::uint32_t& value) const { m_out->write(value); }
    template <typename Component> void operator()(const Component& component) const {
        writeRecord(*m_out, component);
    }

private:
    OutputArchive* m_out;
};

// The comma fold runs from left to right, which fixes the pool order in the bytes. Every pool is
// written over the same range, so an entity left out of the range is left out of all pools.
template <typename... Components>
void writePools(const entt::registry& registry, const std::vector<entt::entity>& range, OutputArchive& out,
                ComponentList<Components...> /*pools*/) {
    const entt::snapshot snapshot{registry};
    RecordWriter writer{out};
    (snapshot.get<Components>(writer, range.begin(), range.end()), ...);
}

// The archive through which EnTT's snapshot loader reads one pool. The first u32 is the pool's
// count, checked against the data left; every later one is an identifier, checked before the
// loader creates the entity or gives it the component.
template <typename Component> class PoolReader {
public:
    PoolReader(InputArchive& in, const entt::registry& registry, std::vector<entt::entity>& named)
        : m_in(&in), m_registry(&registry), m_named(&named) {}

    void operator()(std::uint32_t& value) {
        m_in->read(value);
        if (!m_countRead) {
            m_countRead = true;
            // A count of 3 needs room for 3 * 5 = 15 bytes. Checking this first stops a damaged
            // count before the loader starts on its records.
            m_in->requireRoom(value, kMinimumRecordBytes);
            return;
        }
        check(entt::entity{value});
    }
    void operator()(Component& component) { readRecord(*m_in, component); }

private:
    void check(entt::entity entity) const {
        // An index or a version with all bits set marks EnTT's null and tombstone values, which
        // can never name a live entity.
        if (entt::to_entity(entity) == Traits::entity_mask ||
            entt::to_version(entity) == Traits::version_mask) {
            throw cereal::Exception("Invalid entity identifier " + hexIdentifier(entity));
        }
        // An entity that is already alive normally comes from an earlier pool and may gain this
        // component; if it has the component already, this pool named it before.
        if (m_registry->valid(entity)) {
            if (m_registry->all_of<Component>(entity)) {
                throw cereal::Exception("Entity " + hexIdentifier(entity) + " is listed twice");
            }
            return;
        }
        const entt::entity_table& table = m_registry->entities();
        const std::size_t index = entt::to_entity(entity);
        // An index can belong to one live entity at a time: 0x100005 is refused while 0x5 is
        // alive, since both use index 5.
        if (index < table.size() && entt::to_version(table.data()[index]) != Traits::version_mask) {
            throw cereal::Exception("Entity " + hexIdentifier(entity) + " shares its index with entity " +
                                    hexIdentifier(table.data()[index]));
        }
        // Reached only for an entity not yet alive. The loader creates it next, so later pools
        // take the branch above and it is noted once.
        m_named->push_back(entity);
    }

    InputArchive* m_in;
    const entt::registry* m_registry;
    std::vector<entt::entity>* m_named;
    // Never reset, so each pool needs a new reader; a reused one would take the next count for an
    // identifier.
    bool m_countRead = false;
};

// Completing a scene item refreshes its subtree by following the children lists. Lists that loop,
// name one item twice or share an item would make that walk endless or exponential, and an item
// missing from its parent's list would be attached while others are being completed; a saved
// hierarchy is always a forest, so anything else is refused before any entity is completed.
// Children that were not saved (soft-deleted ones) are ignored.
void checkHierarchy(const entt::registry& registry) {
    const auto& relations = registry.storage<RelationshipComponent>();
    std::unordered_map<entt::entity, entt::entity> listedBy;
    for (const entt::entity entity : relations) {
        for (const entt::entity child : relations.get(entity).children) {
            if (!relations.contains(child)) {
                continue;
            }
            // The map keeps one lister per child, so emplace fails both for a child repeated in
            // one list and for a child in two lists.
            if (!listedBy.emplace(child, entity).second) {
                throw SnapshotError("The registry snapshot is damaged: scene item " + hexIdentifier(child) +
                                    " is listed as a child more than once");
            }
        }
    }
    for (const entt::entity entity : relations) {
        const entt::entity parent = relations.get(entity).parent;
        const auto lister = listedBy.find(entity);
        const bool listedByParent = lister != listedBy.end() && lister->second == parent;
        // An item whose parent has no relationship in the registry passes here, as both sides are
        // then false; if the parent has one, it must be the item's lister.
        if (relations.contains(parent) != listedByParent) {
            throw SnapshotError("The registry snapshot is damaged: scene item " + hexIdentifier(entity) +
                                " is not among the children of its parent");
        }
    }
    // Each item has at most one lister: walking up from every item must end, not loop.
    enum class Walk { InProgress, Done };
    std::unordered_map<entt::entity, Walk> walked;
    // If A lists B and B lists A, the walk from A goes to B and back to A, still in progress, and
    // throws. Reaching an item that is done ends the walk, since its way up is known to end; each
    // item is thus entered once and the cost stays linear.
    for (const auto& [start, firstLister] : listedBy) {
        std::vector<entt::entity> path;
        entt::entity item = start;
        while (true) {
            const auto seen = walked.find(item);
            if (seen != walked.end()) {
                if (seen->second == Walk::InProgress) {
                    throw SnapshotError(
                        "The registry snapshot is damaged: the scene hierarchy loops through " +
                        hexIdentifier(item));
                }
                break;
            }
            walked.emplace(item, Walk::InProgress);
            path.push_back(item);
            const auto lister = listedBy.find(item);
            if (lister == listedBy.end()) {
                break;
            }
            item = lister->second;
        }
        for (const entt::entity done : path) {
            walked[done] = Walk::Done;
        }
    }
}

template <typename Component>
void readPool(entt::snapshot_loader& loader, InputArchive& in, const entt::registry& registry,
              std::vector<entt::entity>& named, std::size_t pool) {
    // The check sees only the relationships loaded so far, so their pool has to come before the
    // archetypes in SnapshotPools.
    if constexpr (std::is_same_v<Component, ArchetypeComponent>) {
        checkHierarchy(registry);
    }
    PoolReader<Component> reader(in, registry, named);
    try {
        loader.get<Component>(reader);
    } catch (const cereal::Exception& error) {
        // Adds the pool's number, counted from 1, to errors of the archive and of PoolReader, and
        // gives them the same type as the other failures.
        throw SnapshotError("The registry snapshot is damaged in pool " + std::to_string(pool) + " of " +
                            std::to_string(SnapshotPools::size) + ": " + error.what());
    }
}

// One loader serves all pools, and EnTT expects the registry to be empty when it is made. The fold
// reads the pools in the order in which writePools wrote them.
template <typename... Components>
void readPools(entt::registry& registry, InputArchive& in, std::vector<entt::entity>& named,
               ComponentList<Components...> /*pools*/) {
    entt::snapshot_loader loader{registry};
    std::size_t pool = 0;
    (readPool<Components>(loader, in, registry, named, ++pool), ...);
}

std::uint32_t readRegistryVersion(InputArchive& in) {
    try {
        return in.read<std::uint32_t>();
    } catch (const cereal::Exception& error) {
        throw SnapshotError(std::string("The registry snapshot has no version word: ") + error.what());
    }
}

} // namespace

std::vector<entt::entity> savedEntities(const entt::registry& registry) {
    const auto& archetypes = registry.storage<ArchetypeComponent>();
    const auto& undead = registry.storage<UndeadComponent>();
    const auto& skipped = registry.storage<SkipSaveComponent>();
    std::vector<entt::entity> saved;
    saved.reserve(archetypes.size());
    // EnTT iterates a pool from its last slot to its first, so the reverse iterators give slot
    // order. Slots emptied by in-place deletion show up as tombstones and have to be skipped.
    for (auto it = archetypes.rbegin(); it != archetypes.rend(); ++it) {
        const entt::entity entity = *it;
        if (entity == entt::tombstone || undead.contains(entity) || skipped.contains(entity)) {
            continue;
        }
        saved.push_back(entity);
    }
    return saved;
}

foundation::DataBuffer writeRegistrySnapshot(const entt::registry& registry) {
    foundation::DataBuffer bytes;
    OutputArchive out(bytes);
    out.write(kRegistryVersion);
    writePools(registry, savedEntities(registry), out, SnapshotPools{});
    return bytes;
}

void readRegistrySnapshot(entt::registry& registry, const foundation::DataBuffer& bytes) {
    InputArchive in(bytes, InputArchive::Versions::Strict);
    const std::uint32_t version = readRegistryVersion(in);
    if (version != kRegistryVersion) {
        throw SnapshotError("The registry snapshot has version " + std::to_string(version) +
                            "; this program reads version " + std::to_string(kRegistryVersion));
    }
    std::vector<entt::entity> named;
    readPools(registry, in, named, SnapshotPools{});
    if (const std::uint64_t left = in.remaining(); left > 0) {
        throw SnapshotError("The registry snapshot is damaged: " + std::to_string(left) +
                            " bytes follow its last pool");
    }
    // This has to wait until all pools are read, because an entity may be named in a pool that
    // comes before the archetypes.
    for (const entt::entity entity : named) {
        if (!registry.all_of<ArchetypeComponent>(entity)) {
            throw SnapshotError("The registry snapshot is damaged: entity " + hexIdentifier(entity) +
                                " has components but is not an archetype");
        }
    }
}

void saveRegistrySnapshot(Registry& registry, Storage& storage) {
    storage.write(kRegistryChunk, writeRegistrySnapshot(registry), Storage::Options{}, Storage::defaultTable);
    // Reached only if the write did not throw, so after a failed save the registry still counts as
    // modified.
    registry.clearModified();
}

void loadRegistrySnapshot(Registry& registry, const Storage& storage) {
    const std::optional<foundation::DataBuffer> chunk =
        storage.loadChunk(kRegistryChunk, Storage::defaultTable);
    // Storage without the chunk is no error: the registry stays as it is and the part is still
    // marked loaded.
    if (chunk) {
        try {
            readRegistrySnapshot(registry, *chunk);
        } catch (...) {
            registry.clear();
            throw;
        }
    }
    // Cleared after reading, so that filling the registry does not count as an edit. After an
    // exception neither this nor the loaded state is set.
    registry.clearModified();
    registry.document().setPartState(kRegistryPart, kPartLoaded);
}

} // namespace quorin::dawn
