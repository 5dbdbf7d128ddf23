#pragma once

// The primitives of the binary chunks, written out by the tests to spell expected bytes field by
// field: numbers as their raw little-endian bytes, strings and lists behind a u64 count. They
// restate the format's rules, independently of the code under test.

#include "entt/entt.hpp"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::test {

using Bytes = std::vector<std::uint8_t>;

// Literal bytes.
[[nodiscard]] Bytes hex(std::initializer_list<std::uint8_t> bytes);
[[nodiscard]] Bytes u8(std::uint8_t value);
[[nodiscard]] Bytes u32(std::uint32_t value);
[[nodiscard]] Bytes i32(std::int32_t value);
[[nodiscard]] Bytes u64(std::uint64_t value);
[[nodiscard]] Bytes f32(float value);
[[nodiscard]] Bytes f64(double value);
// u64 length, then the characters.
[[nodiscard]] Bytes str(std::string_view text);
// u64 count, then the strings.
[[nodiscard]] Bytes strList(std::initializer_list<std::string_view> texts);
// The bare 32-bit identifier.
[[nodiscard]] Bytes id(entt::entity entity);
// The version word: u32 1.
[[nodiscard]] Bytes vw();
[[nodiscard]] Bytes cat(std::initializer_list<Bytes> parts);

// A pool of tag records: the count, then each entity's identifier and a zero byte.
[[nodiscard]] Bytes tagPool(std::initializer_list<entt::entity> entities);

// A registry snapshot: the version word 1, then pools 1 to 71, each as given or empty (a count
// of 0) when not given.
[[nodiscard]] Bytes snapshotChunk(const std::map<int, Bytes>& pools);

// The identifier of an entity index with version 0.
[[nodiscard]] entt::entity entityAt(std::uint32_t index);

} // namespace quorin::test
