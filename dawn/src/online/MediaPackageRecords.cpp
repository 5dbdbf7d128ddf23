#include "online/MediaPackageRecords.h"

#include <nlohmann/json.hpp>

namespace quorin::dawn {
namespace {

// The kinds as the media store numbers them.
Archetype::Type typeFromStoreNumber(std::int64_t number) {
    switch (number) {
    case 4096:
        return Archetype::Type::Material;
    case 8192:
        return Archetype::Type::Mesh;
    case 16384:
        return Archetype::Type::Texture;
    case 2:
        return Archetype::Type::ObjectDefinition;
    default:
        return Archetype::Type::None;
    }
}

Archetype::Type readType(const nlohmann::json& value) {
    if (value.is_string()) {
        return Archetype::typeFromString(value.get<std::string>());
    }
    if (value.is_number_integer()) {
        return typeFromStoreNumber(value.get<std::int64_t>());
    }
    return Archetype::Type::None;
}

} // namespace

MediaInfo readMediaInfo(const nlohmann::json& object) {
    const nlohmann::json& record = object.contains("media") ? object.at("media") : object;
    MediaInfo info;
    info.version = record.value("version", std::int64_t{0});
    info.createdAt = record.value("createdAt", std::string());
    return info;
}

MediaAssetInfo readAssetInfo(const nlohmann::json& object) {
    MediaAssetInfo info;
    info.uri = object.value("uri", std::string());
    info.name = object.value("name", std::string());
    if (const auto type = object.find("type"); type != object.end()) {
        info.type = readType(*type);
    }
    if (const auto dependencies = object.find("dependencies"); dependencies != object.end()) {
        info.dependencies = dependencies->get<std::vector<std::string>>();
    }
    if (const auto metadata = object.find("metadata"); metadata != object.end()) {
        info.metadata = metadata->get<std::map<std::string, std::string>>();
    }
    return info;
}

void writeAssetInfo(nlohmann::json& value, const MediaAssetInfo& info) {
    value.emplace("uri", info.uri);
    value.emplace("name", info.name);
    value.emplace("type", Archetype::typeToString(info.type));
    value.emplace("dependencies", info.dependencies);
    value.emplace("metadata", info.metadata);
}

void writePackageInfo(nlohmann::json& value, const MediaInfo& info) {
    value.emplace("version", static_cast<std::uint64_t>(info.version));
    value.emplace("createdAt", info.createdAt);
}

std::optional<MediaId> mediaIdFromPackagePath(const std::filesystem::path& path) {
    std::vector<std::string> components;
    for (const auto& component : path) {
        components.push_back(component.string());
    }
    if (components.size() < 3 || components[components.size() - 2] != "mediastore.medx") {
        return std::nullopt;
    }
    return components[components.size() - 3];
}

} // namespace quorin::dawn
