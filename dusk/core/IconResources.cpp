#include "dusk/core/IconResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initIconsBundle() {
    Q_INIT_RESOURCE(icons);
}

namespace quorin::dusk {

void initIconResources() {
    static const bool done = [] {
        initIconsBundle();
        return true;
    }();
    static_cast<void>(done);
}

} // namespace quorin::dusk
