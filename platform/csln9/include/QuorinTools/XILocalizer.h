#pragma once

namespace Quorin {

// The utility library's localizer: the translated text of a key.
class XILocalizer {
public:
    virtual ~XILocalizer() = default;
    // The text for the key; never null.
    [[nodiscard]] virtual const char* Localize(const char* key) const = 0;
};

} // namespace Quorin
