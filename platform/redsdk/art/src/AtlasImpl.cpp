/*
 * Holds an atlas's ground colour and cameras and reads them from a line-based text. After a fixed
 * header, each line is blank, a comment starting with #, a ground colour or a camera. The first
 * line that fits none of these ends the parse with its line number in the error.
 */
#include "AtlasImpl.h"

#include <cmath>
#include <sstream>

namespace ART::detail {

namespace {
constexpr const char* atlasHeader = "REDart atlas 1";

// Refuses NaN and infinities, which would otherwise spread into colours and camera positions.
bool finite(std::initializer_list<double> values) {
    for (const double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}
} // namespace

AtlasImpl::AtlasImpl(const RED::Color& groundColor, std::vector<AtlasCamera> cameras)
    : m_groundColor(groundColor), m_cameras(std::move(cameras)) {}

bool AtlasImpl::parse(const std::string& text, RED::Color& groundColor, std::vector<AtlasCamera>& cameras,
                      std::string& error) {
    std::istringstream lines(text);
    std::string line;
    // Searching backwards from position 0 is a starts-with test, so the carriage return of a file
    // with Windows line ends does no harm.
    if (!std::getline(lines, line) || line.rfind(atlasHeader, 0) != 0) {
        error = "not an atlas file (its first line must be \"REDart atlas 1\")";
        return false;
    }
    // A file without a ground line gets mid grey; with several, the last one wins.
    groundColor = RED::Color(0.5);
    cameras.clear();
    int number = 1;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream fields(line);
        std::string keyword;
        // Extraction skips white space, so a line of blanks yields no keyword and is passed over.
        if (!(fields >> keyword) || keyword[0] == '#') {
            continue;
        }
        if (keyword == "ground") {
            double r = 0, g = 0, b = 0;
            // Colours may exceed 1 but not fall below 0. Whatever follows the third number is not
            // read.
            if (!(fields >> r >> g >> b) || !finite({r, g, b}) || r < 0 || g < 0 || b < 0) {
                error = "line " + std::to_string(number) + ": \"ground r g b\" needs three colour values";
                return false;
            }
            groundColor = RED::Color(r, g, b);
        } else if (keyword == "camera") {
            AtlasCamera camera;
            if (!(fields >> camera.position._x >> camera.position._y >> camera.position._z >>
                  camera.target._x >> camera.target._y >> camera.target._z) ||
                !finite({camera.position._x, camera.position._y, camera.position._z, camera.target._x,
                         camera.target._y, camera.target._z})) {
                error = "line " + std::to_string(number) + ": \"camera\" needs a position and a target";
                return false;
            }
            // Cameras keep the order of the file.
            cameras.push_back(camera);
        } else {
            error = "line " + std::to_string(number) + ": unknown entry \"" + keyword + "\"";
            return false;
        }
    }
    return true;
}

} // namespace ART::detail
