#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quorin::test {

// A closed box of 12 triangles standing on the ground around the origin, `halfWidth` either side
// along x and `halfDepth` along z, `height` high; no normals, no material. Its vertices are 1 to
// 8: an object written after it numbers its own from 9.
inline std::string boxObj(float halfWidth, float height, float halfDepth) {
    const float corners[8][3] = {{-halfWidth, 0, -halfDepth},     {halfWidth, 0, -halfDepth},
                                 {halfWidth, height, -halfDepth}, {-halfWidth, height, -halfDepth},
                                 {-halfWidth, 0, halfDepth},      {halfWidth, 0, halfDepth},
                                 {halfWidth, height, halfDepth},  {-halfWidth, height, halfDepth}};
    std::ostringstream obj;
    for (const auto& corner : corners) {
        obj << "v " << corner[0] << ' ' << corner[1] << ' ' << corner[2] << '\n';
    }
    obj << "f 1 4 3\nf 1 3 2\nf 5 6 7\nf 5 7 8\nf 1 5 8\nf 1 8 4\n"
           "f 2 3 7\nf 2 7 6\nf 4 8 7\nf 4 7 3\nf 1 2 6\nf 1 6 5\n";
    return obj.str();
}

// The box 2 x 2 x 2 units.
inline const std::string kBoxObj = boxObj(1.0F, 2.0F, 1.0F);

// A grid of quads, two triangles each, gently waved: by default 250 x 200 quads of 4 cm, 100,000
// triangles, centred near the origin.
inline void writeWavedGridObj(const std::filesystem::path& path, int columns = 250, int rows = 200,
                              double step = 0.04) {
    std::ofstream out(path);
    const double left = -columns * step / 2.0;
    const double back = -rows * step / 2.0;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            const double x = column * step + left;
            const double z = row * step + back;
            out << "v " << x << ' ' << 0.3 + 0.2 * std::sin(x * 2.0) * std::cos(z * 2.0) << ' ' << z << '\n';
        }
    }
    const auto index = [columns](int row, int column) {
        return row * (columns + 1) + column + 1;
    };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            out << "f " << index(row, column) << ' ' << index(row + 1, column) << ' '
                << index(row + 1, column + 1) << '\n';
            out << "f " << index(row, column) << ' ' << index(row + 1, column + 1) << ' '
                << index(row, column + 1) << '\n';
        }
    }
}

// `groups` groups ("g part<N>"), each a strip of `quadsPerGroup` quads (two triangles each) of its
// own, side by side on the ground: a model of many small parts, as exporters write buildings.
inline void writeGroupedStripsObj(const std::filesystem::path& path, int groups, int quadsPerGroup) {
    std::ofstream out(path);
    int first = 1;
    for (int group = 0; group < groups; ++group) {
        out << "g part" << group + 1 << '\n';
        const double z = group * 0.5;
        for (int column = 0; column <= quadsPerGroup; ++column) {
            out << "v " << column * 0.1 << " 0 " << z << '\n';
            out << "v " << column * 0.1 << " 0 " << z + 0.4 << '\n';
        }
        for (int quad = 0; quad < quadsPerGroup; ++quad) {
            const int a = first + quad * 2;
            out << "f " << a << ' ' << a + 1 << ' ' << a + 3 << '\n';
            out << "f " << a << ' ' << a + 3 << ' ' << a + 2 << '\n';
        }
        first += (quadsPerGroup + 1) * 2;
    }
}

} // namespace quorin::test
