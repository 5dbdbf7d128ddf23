#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorin::dawn {

// What a value that has no row in its table is written as, unless the table says otherwise.
inline constexpr std::string_view kUnknownName = "Unknown";

template <typename E> struct NamedValue {
    E value;
    std::string_view name;
};

// A fixed table pairing the values of an enumeration with the names under which project files,
// asset forms, web queries and journal lines store them: enumerations never leave the program
// as numbers. Names compare byte for byte. A value may have two names; writing takes the first
// row that holds it. The rows live in constant storage beside the table, so a table is usable
// from any thread and during static initialisation.
template <typename E> class NameTable {
public:
    constexpr NameTable(std::span<const NamedValue<E>> rows, E defaultValue,
                        std::string_view unnamedText = kUnknownName) noexcept
        : m_rows(rows), m_defaultValue(defaultValue), m_unnamedText(unnamedText) {}

    // The name of the first row holding value; the table's text for unnamed values otherwise.
    [[nodiscard]] constexpr std::string_view name(E value) const noexcept {
        for (const NamedValue<E>& row : m_rows) {
            if (row.value == value) {
                return row.name;
            }
        }
        return m_unnamedText;
    }

    [[nodiscard]] std::string toString(E value) const { return std::string(name(value)); }

    // The value of the row named exactly name; the table's default when no row is.
    [[nodiscard]] constexpr E fromString(std::string_view name) const noexcept {
        for (const NamedValue<E>& row : m_rows) {
            if (row.name == name) {
                return row.value;
            }
        }
        return m_defaultValue;
    }

    [[nodiscard]] constexpr std::span<const NamedValue<E>> rows() const noexcept { return m_rows; }

private:
    std::span<const NamedValue<E>> m_rows;
    E m_defaultValue;
    std::string_view m_unnamedText;
};

} // namespace quorin::dawn
