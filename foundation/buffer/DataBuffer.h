#pragma once

#include <cstdint>
#include <vector>

namespace quorin::foundation {

// The program's plain byte vector: serialized chunks, assets and files move around as one of these.
using DataBuffer = std::vector<std::uint8_t>;

} // namespace quorin::foundation
