#include "online/JsonText.h"

#include <nlohmann/json.hpp>

namespace quorin::dawn {
namespace {

using nlohmann::json;

// Refuses a container that would open below the deepest level allowed. The parser reports the
// number of containers already open as the depth of each new one.
bool limitDepth(int depth, json::parse_event_t event, json& /*parsed*/) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) {
        throw JsonTooDeep();
    }
    return true;
}

} // namespace

JsonTooDeep::JsonTooDeep()
    : std::runtime_error("the JSON text nests more than " + std::to_string(kMaxJsonDepth) +
                         " levels of arrays and objects and is refused") {}

json parseJsonBytes(const std::vector<std::uint8_t>& bytes) {
    return json::parse(bytes.begin(), bytes.end(), limitDepth, true, false);
}

json parseJsonText(const std::string& text) {
    return json::parse(text, limitDepth, true, false);
}

std::vector<std::uint8_t> compactJsonBytes(const json& value) {
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return {text.begin(), text.end()};
}

} // namespace quorin::dawn
