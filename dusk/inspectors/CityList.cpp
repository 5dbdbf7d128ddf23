/*
 * Parses the whole JSON file in memory, giving up with an empty list when opening, parsing or the
 * check of the root object fails.
 */
#include "dusk/inspectors/CityList.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace quorin::dusk {

namespace {
Q_LOGGING_CATEGORY(lcCities, "quorin.dusk.cities")
}

std::vector<City> readCityList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCities) << "Cannot read the city list" << path;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject() ||
        !json.object().value("cities").isArray()) {
        qCWarning(lcCities) << "The city list" << path << "holds no list of cities" << error.errorString();
        return {};
    }
    std::vector<City> cities;
    for (const QJsonValue& value : json.object().value("cities").toArray()) {
        // An entry that is not an object turns into an empty one here, so it is not skipped: it
        // becomes a city with an empty name at latitude 0, longitude 0. A coordinate that is not a
        // number also reads as 0.
        const QJsonObject city = value.toObject();
        dawn::GeoCoords coords;
        coords.latitude = city.value("latitude").toDouble(0.0);
        coords.longitude = city.value("longitude").toDouble(0.0);
        cities.push_back({city.value("name").toString(), coords});
    }
    return cities;
}

} // namespace quorin::dusk
