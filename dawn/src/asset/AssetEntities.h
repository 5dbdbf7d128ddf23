#pragma once

// The document entities of assets: the one place where an asset of the document's library is
// turned into the entity that carries its address.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Uri;

// The entity that stands for the asset `uri` names in the document's asset library. A mesh or a
// texture is shared: an entity of either kind that already carries the address is given back.
// Any other asset gets a new entity at `level` (a private asset asked for at the public level
// gets a private entity), made by the asset's instantiate and given the address, as one step of
// the undo history (none at the system level). The null entity, and no change, when the library
// holds no asset for the address or its source file was not found.
entt::entity ensureAssetEntity(Document& document, const Uri& uri, ArchetypeLevel level);

// The live asset entity of any kind that carries the address, the one that took it last; null
// when there is none.
[[nodiscard]] entt::entity findAssetEntity(const Document& document, const Uri& uri);

} // namespace quorin::dawn
