/*
 * Folds the bytes of a text into a 64-bit hash one at a time, and builds an asset's key by hashing
 * its kind and name together.
 */
#include "asset/AssetKey.h"

#include <string>

namespace quorin::dawn {

std::uint64_t fnv1a64(std::string_view text) noexcept {
    constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::uint64_t hash = kOffsetBasis;
    for (const char c : text) {
        // The cast keeps a byte above 0x7f from being sign-extended into the hash's upper bits.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= kPrime;
    }
    return hash;
}

std::uint64_t assetKey(AssetType kind, std::string_view name) {
    return fnv1a64(assetTypeToString(kind) + "_" + std::string(name));
}

} // namespace quorin::dawn
