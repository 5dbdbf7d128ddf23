#include "online/JsonText.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace quorin::dawn {
namespace {

using nlohmann::json;

// Builds the value as the library's own parser does, and refuses a container that would open
// below the deepest level allowed. The library's parser with a callback would do the same but
// looks through every element of a container each time one of its elements ends, which costs
// the square of a long list of records.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DepthLimitedBuilder(json& result) : json_sax_dom_parser(result, true) {}

    bool start_object(std::size_t elements) {
        open();
        return json_sax_dom_parser::start_object(elements);
    }
    bool end_object() {
        --m_open;
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t elements) {
        open();
        return json_sax_dom_parser::start_array(elements);
    }
    bool end_array() {
        --m_open;
        return json_sax_dom_parser::end_array();
    }

private:
    void open() {
        if (m_open >= kMaxJsonDepth) {
            throw JsonTooDeep();
        }
        ++m_open;
    }

    int m_open = 0;
};

template <typename Input> json parseLimited(Input&& input) {
    json result;
    DepthLimitedBuilder builder(result);
    json::sax_parse(std::forward<Input>(input), &builder, json::input_format_t::json, true, false);
    return result;
}

} // namespace

JsonTooDeep::JsonTooDeep()
    : std::runtime_error("the JSON text nests more than " + std::to_string(kMaxJsonDepth) +
                         " levels of arrays and objects and is refused") {}

json parseJsonBytes(const std::vector<std::uint8_t>& bytes) {
    return parseLimited(bytes);
}

json parseJsonText(const std::string& text) {
    return parseLimited(text);
}

std::vector<std::uint8_t> compactJsonBytes(const json& value) {
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return {text.begin(), text.end()};
}

} // namespace quorin::dawn
