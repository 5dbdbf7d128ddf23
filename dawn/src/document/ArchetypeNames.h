#pragma once

#include <cstddef>
#include <string>

namespace quorin::dawn {

// `prefix` followed by three characters of randomHexString: the generated name of a new entity.
[[nodiscard]] std::string makeArchetypeName(const std::string& prefix);

// `length` characters of "abcdef0123456789", each chosen by the next output of one process-wide
// Mersenne twister (MT19937 with its default seed, never reseeded) modulo 16. The names of a
// process therefore follow one fixed sequence from run to run. GUI thread only.
[[nodiscard]] std::string randomHexString(std::size_t length);

} // namespace quorin::dawn
