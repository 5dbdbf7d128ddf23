/*
 * Makes a helper entity show the definition found under an address, and keeps that definition out
 * of the saved project. The address is resolved first, then the link is set, then the definition
 * and its assets are marked. The link is written straight to the registry, so the change marker
 * and the modified flag are raised here by hand.
 */
#include "asset/asset/OverlayAsset.h"

#include "asset/AssetEntities.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Links.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

using DefinitionLink = LinkComponent<ObjectDefinitionComponent>;

bool isLive(const Registry& registry, entt::entity entity) {
    return entity != entt::null && registry.valid(entity) && !registry.all_of<UndeadComponent>(entity);
}

// Points the holder's definition link at `definition`; false, changing nothing, when the target
// is not live, the holder cannot take it (gone, without link, soft-deleted or locked) or already
// shows it.
bool setOverlayLink(Document& document, entt::entity holder, entt::entity definition) {
    Registry& registry = document.registry();
    // A null definition passes this test and clears the link.
    if (definition != entt::null && !isLive(registry, definition)) {
        return false;
    }
    if (!isLive(registry, holder) || !registry.all_of<DefinitionLink>(holder) ||
        registry.all_of<LockStateComponent>(holder) || registry.get<DefinitionLink>(holder).target == definition) {
        return false;
    }
    // relink works on a local copy, and patch then stores the result, so update listeners see the
    // finished link.
    entt::entity target = registry.get<DefinitionLink>(holder).target;
    relink(target, document, definition);
    registry.patch<DefinitionLink>(holder, [&](DefinitionLink& link) { link.target = target; });
    // A holder that is not saved leaves the project's modified state untouched.
    if (!registry.all_of<SkipSaveComponent>(holder)) {
        registry.setModified(true);
    }
    return true;
}

void skipSave(Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    if (entity != entt::null && registry.valid(entity) && !registry.all_of<SkipSaveComponent>(entity)) {
        static_cast<void>(setSkipSave(document, entity, true));
    }
}

} // namespace

entt::entity linkOverlayDefinition(Document& document, entt::entity holder, const Uri& definition) {
    const entt::entity shown = ensureAssetEntity(document, definition, ArchetypeLevel::System);
    // The marker is set only after a real change; replacing covers one still present from an
    // earlier change.
    if (setOverlayLink(document, holder, shown)) {
        document.registry().emplace_or_replace<Changed<DefinitionLink>>(holder);
    }
    const Registry& registry = document.registry();
    // Marking also runs when the link was already in place.
    if (shown != entt::null && registry.valid(shown) && registry.all_of<ObjectDefinitionDataComponent>(shown)) {
        skipSave(document, shown);
        for (const entt::entity asset : objectDefinitionAssets(document, shown)) {
            skipSave(document, asset);
        }
    }
    return holder;
}

} // namespace quorin::dawn
