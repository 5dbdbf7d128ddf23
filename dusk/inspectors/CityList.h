#pragma once

#include "heliodon/GeoCoords.h"

#include <QString>

#include <vector>

namespace quorin::dusk {

// A place offered by the project settings: its name and coordinates.
struct City {
    QString name;
    dawn::GeoCoords coords;
};

inline constexpr const char* kCityListPath = ":/dusk/resources/json/ListCity.json";

// The cities of a JSON file whose object holds an array "cities" of objects with "name",
// "latitude" and "longitude" (0 when missing), in file order. Empty, after a warning in the log,
// when the file cannot be read, is not JSON or holds no such array.
[[nodiscard]] std::vector<City> readCityList(const QString& path);

} // namespace quorin::dusk
