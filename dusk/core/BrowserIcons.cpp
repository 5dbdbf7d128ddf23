/*
 * Looks a kind's icon up in a function-local hash; on a miss it builds the icon from its resource
 * path and stores it for later calls.
 */
#include "dusk/core/BrowserIcons.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/IconResources.h"

#include <QHash>

namespace quorin::dusk {

QIcon archetypeTypeIcon(dawn::Archetype::Type type) {
    static QHash<quint64, QIcon> icons;
    const auto key = static_cast<quint64>(type);
    const auto found = icons.constFind(key);
    if (found != icons.constEnd()) {
        return *found;
    }
    initIconResources();
    const QIcon icon(AssetHelper::archetypeTypeIconPath(type));
    icons.insert(key, icon);
    return icon;
}

} // namespace quorin::dusk
