/*
 * Photographs a widget once per theme into the test output folder. The style's animations are
 * switched off around the loop and put back afterwards.
 */
#include "Pictures.h"

#include "support/TestHome.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/ThemeManager.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace quorin::test {

bool saveThemedPictures(QWidget& widget, noon::ThemeManager& themes, const QString& name, const QString& area) {
    const std::filesystem::path folder = testOutputDir(std::filesystem::path("ui") / area.toStdString());
    // The style's colour transitions (focus, hover) are shown at their end, not their first frame.
    auto* style = qobject_cast<noon::NoonStyle*>(widget.style());
    const bool animated = style && style->animationsEnabled();
    if (style) {
        style->setAnimationsEnabled(false);
    }
    bool written = true;
    // The order matters: Light comes last and so stays current on return. With name "panel" the
    // files are panel-dark.png and panel-light.png.
    for (const QString& theme : {QStringLiteral("Dark"), QStringLiteral("Light")}) {
        themes.setCurrentTheme(theme);
        widget.show();
        QApplication::processEvents();
        const QString file =
            QString::fromStdString((folder / (name + "-" + theme.toLower() + ".png").toStdString()).string());
        // The save stands left of &&, so an earlier failure never skips a later picture.
        written = widget.grab().save(file) && written;
    }
    if (style) {
        style->setAnimationsEnabled(animated);
    }
    return written;
}

} // namespace quorin::test
