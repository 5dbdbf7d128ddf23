#pragma once

#include <cstdint>

namespace quorin::dawn {

// Who an entity belongs to. Private entities are hidden from the user; system entities are the
// program's own and are created, changed and destroyed without undo commands. 2 is not used.
enum class ArchetypeLevel : std::uint32_t {
    Public = 0,
    Private = 1,
    System = 3,
};

} // namespace quorin::dawn
