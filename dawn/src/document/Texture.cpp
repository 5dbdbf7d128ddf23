#include "document/Texture.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {

entt::entity createTexture(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<TextureSettingsComponent>(entity);
    registry.emplace<TextureComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("Texture-"), level);
    return entity;
}

} // namespace quorin::dawn
