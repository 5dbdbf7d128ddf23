/*
 * Builds a path by filling the placeholders in a name with random characters; each call seeds its
 * own generator, so calls share no state.
 */
#include "io/TemporaryPath.h"

#include <random>
#include <string>

namespace quorin::dawn {

std::filesystem::path makeTemporaryPath(std::string_view pattern, const std::filesystem::path& folder) {
    static constexpr std::string_view alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device seed;
    std::mt19937 generator(seed());
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);

    std::string name(pattern);
    for (char& c : name) {
        if (c == '$') {
            c = alphabet[pick(generator)];
        }
    }
    return folder / name;
}

} // namespace quorin::dawn
