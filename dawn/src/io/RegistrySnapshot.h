#pragma once

// The registry snapshot: the binary image of the document's entities that a project keeps as
// the chunk "kRegistry" of its default table. It is a version word followed by one pool per
// saved component type in a fixed order; each pool is a u32 count and, per saved entity that has
// the component, the entity's u32 identifier and the component's record. Entities keep their
// identifiers, so the references between them need no relinking.
//
// The saved entities are those with ArchetypeComponent and neither UndeadComponent nor
// SkipSaveComponent, visited from the last element of the ArchetypeComponent storage to its
// first.

#include "foundation/buffer/DataBuffer.h"

#include "entt/entt.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {

class Registry;
class Storage;

// The name of the snapshot's chunk in the default table.
inline const std::string kRegistryChunk{"kRegistry"};

// A snapshot that cannot be read: damaged, cut short, or of a version this program does not
// read. The message says what was found and in which pool.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The saved entities in the order the snapshot holds them.
[[nodiscard]] std::vector<entt::entity> savedEntities(const entt::registry& registry);

// The chunk's bytes for the registry as it stands.
[[nodiscard]] foundation::DataBuffer writeRegistrySnapshot(const entt::registry& registry);

// Re-creates the snapshot's entities under their identifiers in an empty registry and adds their
// components pool by pool, each with its construction signal; ArchetypeComponent comes last, so
// its listeners see complete entities. Throws SnapshotError for a chunk of another version, data
// cut short or left over, a count larger than the data, an invalid or repeated identifier, an
// entity without ArchetypeComponent and a value whose version word is not 1; what was read
// before stays in the registry. Counts are checked against the data left before anything is
// sized by them.
void readRegistrySnapshot(entt::registry& registry, const foundation::DataBuffer& bytes);

// Writes the snapshot into the chunk (even when nothing changed), then clears the registry's
// modified flag, which tells the document's observers when it was set. When writing fails
// the flag stays as it was and the exception passes through.
void saveRegistrySnapshot(Registry& registry, Storage& storage);

// Loads the chunk into the registry, which the document has emptied. Without a chunk the
// registry stays empty. On success, or without a chunk, clears the modified flag and reports the
// registry part of the document loaded. When the chunk cannot be read the registry is emptied
// again (Registry::clear) and the exception passes through, so the document is left empty and
// usable.
void loadRegistrySnapshot(Registry& registry, const Storage& storage);

} // namespace quorin::dawn
