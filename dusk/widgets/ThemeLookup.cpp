/*
 * Picks the theme for a widget; the fallback is one default-built theme, created on first need and
 * shared.
 */
#include "dusk/widgets/ThemeLookup.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

namespace quorin::dusk {

const noon::Theme& themeFor(const QWidget* widget) {
    if (const noon::Theme* theme = noon::themeOf(widget)) {
        return *theme;
    }
    static const noon::Theme builtIn;
    return builtIn;
}

} // namespace quorin::dusk
