/*
 * Enables a page while ids exist and returns the first, or null.
 */
#include "dusk/inspectors/PageSelection.h"

#include <QWidget>

namespace quorin::dusk {

dawn::Id followSelection(QWidget* page, const std::vector<dawn::Id>& ids) {
    page->setEnabled(!ids.empty());
    return ids.empty() ? dawn::Id(entt::null) : ids.front();
}

} // namespace quorin::dusk
