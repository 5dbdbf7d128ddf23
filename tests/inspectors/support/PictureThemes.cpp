/*
 * Supplies the two themes and the style that pictures are drawn with; animations are off before
 * the style is installed, so a picture does not catch one halfway.
 */
#include "inspectors/support/PictureThemes.h"

#include "noon/style/NoonStyle.h"

#include <QApplication>

namespace quorin::test {

std::array<PictureTheme, 2> bothThemes() {
    return {{{"light", QStringLiteral(":/dusk/resources/themes/light.json")},
             {"dark", QStringLiteral(":/dusk/resources/themes/dark.json")}}};
}

noon::NoonStyle* installToolkitStyle() {
    auto* style = new noon::NoonStyle();
    style->setAnimationsEnabled(false);
    QApplication::setStyle(style);
    return style;
}

} // namespace quorin::test
