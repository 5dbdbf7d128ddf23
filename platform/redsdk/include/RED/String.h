/*
 * Wraps one std::string that kit calls can build implicitly from C strings, std::string or string
 * views.
 */
#pragma once

#include <string>
#include <string_view>

namespace RED {

// Text handed to and from the kit: UTF-8 bytes (file paths included).
class String {
public:
    String() = default;
    // Null becomes empty text, since std::string must not be built from a null pointer.
    String(const char* text) : m_text(text ? text : "") {}
    String(std::string text) : m_text(std::move(text)) {}
    String(std::string_view text) : m_text(text) {}

    void SetUTF8Buffer(const char* text) { m_text = text ? text : ""; }
    // The pointer holds until the text changes or this object is destroyed.
    [[nodiscard]] const char* Buffer() const { return m_text.c_str(); }
    [[nodiscard]] const std::string& ToUTF8() const { return m_text; }
    // Counts bytes, not characters: "é" gives 2.
    [[nodiscard]] std::size_t Length() const { return m_text.size(); }
    [[nodiscard]] bool IsEmpty() const { return m_text.empty(); }

    bool operator==(const String&) const = default;

private:
    std::string m_text;
};

} // namespace RED
