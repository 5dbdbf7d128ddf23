#pragma once

#include <QString>

namespace quorin::test {

// The compiled-in themes' files, as the toolkit's tests load them.
inline const QString kLight = QStringLiteral(":/dusk/resources/themes/light.json");
inline const QString kDark = QStringLiteral(":/dusk/resources/themes/dark.json");

} // namespace quorin::test
