#pragma once

#include <QString>

#include <array>

namespace quorin::noon {
class NoonStyle;
}

namespace quorin::test {

// A theme the interface's pictures are drawn under: its name in the pictures' file names and its
// file among the program's resources.
struct PictureTheme {
    const char* name;
    QString file;
};

// The light and the dark theme, in that order.
[[nodiscard]] std::array<PictureTheme, 2> bothThemes();

// Makes the toolkit's style, without animations, the application's style and returns it; the
// application owns it.
noon::NoonStyle* installToolkitStyle();

} // namespace quorin::test
