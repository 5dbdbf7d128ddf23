/*
 * Reads and replaces the hidden list of a configuration entity, checking first that the handle
 * still holds one.
 */
#include "api/VisibilityConfig.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"

namespace quorin::dawn {

const std::vector<entt::entity>& VisibilityConfig::hiddenEntities() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<entt::entity> none;
    if (!holds<VisibilityConfigComponent>()) {
        return none;
    }
    return visibilityConfigHiddenList(*document(), entity());
}

bool VisibilityConfig::setHiddenEntities(const std::vector<entt::entity>& hidden) {
    // The order matters: document and entity are used only once the component is known to be
    // there, and an unchanged list makes no edit.
    return holds<VisibilityConfigComponent>() && hiddenEntities() != hidden &&
           editVisibilityConfigHiddenEntities(*document(), entity(), hidden);
}

} // namespace quorin::dawn
