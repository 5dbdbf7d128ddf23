// Small helpers over the SketchUp API: handles released when they go out of scope, names read
// into std::string, and counted lists read into vectors.
#pragma once

#include "SketchUpAPI/sketchup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace skp2sln {

// A handle that this code created and releases with Release when it goes out of scope.
template <typename Ref, SUResult (*Release)(Ref*)> class Owned {
public:
    Owned() = default;
    ~Owned() {
        if (SUIsValid(m_ref)) {
            Release(&m_ref);
        }
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    [[nodiscard]] Ref get() const { return m_ref; }
    [[nodiscard]] Ref* out() { return &m_ref; }

private:
    Ref m_ref{};
};

using OwnedModel = Owned<SUModelRef, SUModelRelease>;
using OwnedString = Owned<SUStringRef, SUStringRelease>;
using OwnedTypedValue = Owned<SUTypedValueRef, SUTypedValueRelease>;
using OwnedUVHelper = Owned<SUUVHelperRef, SUUVHelperRelease>;
using OwnedOpening = Owned<SUOpeningRef, SUOpeningRelease>;

// A string that the API writes through getter(ref, &string); nullopt when it cannot be read.
template <typename Ref>
std::optional<std::string> readString(SUResult (*getter)(Ref, SUStringRef*), Ref ref) {
    OwnedString string;
    if (SUStringCreate(string.out()) != SU_ERROR_NONE || getter(ref, string.out()) != SU_ERROR_NONE) {
        return std::nullopt;
    }
    std::size_t length = 0;
    if (SUStringGetUTF8Length(string.get(), &length) != SU_ERROR_NONE) {
        return std::nullopt;
    }
    std::string text(length + 1, '\0');
    std::size_t copied = 0;
    if (SUStringGetUTF8(string.get(), text.size(), text.data(), &copied) != SU_ERROR_NONE) {
        return std::nullopt;
    }
    text.resize(std::min(copied, length));
    return text;
}

// A name, the empty string when it cannot be read.
template <typename Ref> std::string readName(SUResult (*getter)(Ref, SUStringRef*), Ref ref) {
    return readString(getter, ref).value_or(std::string());
}

// The items of a counted list; empty when the count or the list cannot be read.
template <typename Owner, typename Item>
std::vector<Item> readList(Owner owner, SUResult (*count)(Owner, std::size_t*),
                           SUResult (*get)(Owner, std::size_t, Item[], std::size_t*)) {
    std::size_t expected = 0;
    if (count(owner, &expected) != SU_ERROR_NONE || expected == 0) {
        return {};
    }
    std::vector<Item> items(expected);
    std::size_t read = 0;
    if (get(owner, items.size(), items.data(), &read) != SU_ERROR_NONE) {
        return {};
    }
    items.resize(std::min(read, expected));
    return items;
}

} // namespace skp2sln
