// Snapshots: writing the components of a range of entities pool by pool into an archive, and
// reading them back into a registry under the identifiers they were saved with.
//
// An archive is any callable taking one value at a time: archive(value) writes it (output) or
// reads into it (input). Counts and identifiers go through it as std::uint32_t, components as
// themselves, so the archive decides their encoding.
#pragma once

#include "entt/entity/entity.hpp"
#include "entt/entity/registry.hpp"

#include <cstdint>
#include <utility>

namespace entt {

class snapshot {
public:
    explicit snapshot(const registry& source) noexcept : m_registry{&source} {}

    // Writes one pool: the number of entities of [first, last) that carry the component, then,
    // in the range's order, each such entity's identifier followed by its component.
    template <typename Component, typename Archive, typename It>
    const snapshot& get(Archive& archive, It first, It last) const {
        const auto& storage = m_registry->storage<Component>();
        std::uint32_t count = 0;
        for (It it = first; it != last; ++it) {
            if (storage.contains(*it)) {
                ++count;
            }
        }
        archive(std::as_const(count));
        for (It it = first; it != last; ++it) {
            const entity value = *it;
            if (storage.contains(value)) {
                const std::uint32_t id = to_integral(value);
                archive(id);
                archive(storage.get(value));
            }
        }
        return *this;
    }

private:
    const registry* m_registry;
};

class snapshot_loader {
public:
    explicit snapshot_loader(registry& target) noexcept : m_registry{&target} {}

    // Reads one pool: a count, then count records of an identifier and a component. Each
    // record is read into one scratch component (value-initialized once per pool) and moved
    // into the registry. An identifier the registry does not hold is created from it as a hint
    // (registry::create(hint)); the component is then added with its construction signal, or
    // replaced with its update signal when that entity already carries one. A record that
    // cannot be read completely adds nothing, not even its entity.
    template <typename Component, typename Archive> snapshot_loader& get(Archive& archive) {
        std::uint32_t count = 0;
        archive(count);
        Component scratch{};
        for (std::uint32_t record = 0; record < count; ++record) {
            std::uint32_t id = 0;
            archive(id);
            archive(scratch);
            entity value{id};
            if (!m_registry->valid(value)) {
                value = m_registry->create(value);
            }
            m_registry->emplace_or_replace<Component>(value, std::move(scratch));
        }
        return *this;
    }

private:
    registry* m_registry;
};

} // namespace entt
