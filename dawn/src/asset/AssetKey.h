#pragma once

#include "document/AssetEnums.h"

#include <cstdint>
#include <string_view>

namespace quorin::dawn {

// The key of an imported asset within its import: the 64-bit FNV-1a hash of the kind's name, an
// underscore and the asset's name. It is the fragment of the asset's address, so it must never
// change.
[[nodiscard]] std::uint64_t assetKey(AssetType kind, std::string_view name);

// The 64-bit FNV-1a hash of the bytes of a text.
[[nodiscard]] std::uint64_t fnv1a64(std::string_view text) noexcept;

} // namespace quorin::dawn
