#pragma once

#include "render/zavovi/REDsdk.h"

#include "RED/ITransformShape.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin::dawn {

class Document;

// The per-entity cache of kit objects from which every render manager derives: one kit object
// per entity, made on first demand by `create`, rebuilt in place by `modify`, and dropped by
// `prune` once nothing outside the cache holds it. The objects are held by shared pointers with
// the kit deleter `Deleter`, so an object lives while any copy lives, wherever it is held.
template <class T, class Deleter> class BaseRenderManager {
public:
    using Pointer = std::shared_ptr<T>;

    explicit BaseRenderManager(Document& document) : m_document(&document) {
        m_cache.max_load_factor(1.0f);
        m_cache.rehash(8);
    }
    virtual ~BaseRenderManager() = default;
    BaseRenderManager(const BaseRenderManager&) = delete;
    BaseRenderManager& operator=(const BaseRenderManager&) = delete;

    // The kit object of the entity, made and cached on first demand; empty when the entity
    // cannot be turned into one (nothing is cached then).
    virtual Pointer get(entt::entity entity) {
        const auto found = m_cache.find(entity);
        if (found != m_cache.end()) {
            return found->second;
        }
        Pointer made = create(entity);
        if (!made) {
            return {};
        }
        m_cache.emplace(entity, made);
        return made;
    }

    // Rebuilds the cached object of the entity in place; false when it has none or the rebuild
    // fails. Never creates.
    virtual bool update(entt::entity entity) {
        const auto found = m_cache.find(entity);
        if (found == m_cache.end()) {
            return false;
        }
        return modify(found->second, entity);
    }

    // Drops the entity's entry; the kit object dies with its last copy.
    virtual void remove(entt::entity entity) { m_cache.erase(entity); }

    virtual void clear() { m_cache.clear(); }

    // A new kit object for the entity filled by `modify`, or empty.
    virtual Pointer create(entt::entity entity) = 0;

    // Makes the kit object show the entity's current state; false when the entity is not of
    // this manager's kind or its data is missing.
    virtual bool modify(Pointer& object, entt::entity entity) = 0;

    // Removes, through `remove`, every entry that only the cache holds. The keys are collected
    // first so that the walk stays valid while entries go.
    void prune() {
        std::vector<entt::entity> unused;
        for (const auto& [entity, pointer] : m_cache) {
            if (pointer.use_count() == 1) {
                unused.push_back(entity);
            }
        }
        for (const entt::entity entity : unused) {
            remove(entity);
        }
    }

    [[nodiscard]] bool contains(entt::entity entity) const { return m_cache.find(entity) != m_cache.end(); }
    [[nodiscard]] std::size_t size() const { return m_cache.size(); }

protected:
    [[nodiscard]] Document& document() const { return *m_document; }

    // The cached pointer of the entity, or null; for managers that make their objects outside
    // `get` (textures, one-part definition shapes).
    [[nodiscard]] Pointer* cached(entt::entity entity) {
        const auto found = m_cache.find(entity);
        return found == m_cache.end() ? nullptr : &found->second;
    }
    // Stores a non-empty pointer under the entity, replacing any entry.
    void store(entt::entity entity, Pointer pointer) {
        if (pointer) {
            m_cache.insert_or_assign(entity, std::move(pointer));
        }
    }
    // Calls function(entity, pointer) for every entry, in the cache's order.
    template <class Function> void forEachCached(Function&& function) const {
        for (const auto& [entity, pointer] : m_cache) {
            function(entity, pointer);
        }
    }

    // The creation shared by the managers of transform shapes: a new kit transform shape held
    // with the deleter at once, filled by `modify`; empty (the shape deleted) when that fails.
    Pointer createTransformShape(entt::entity entity) requires std::is_same_v<T, RED::ITransformShape> {
        zavovi::KitPtr<RED::ITransformShape> made =
            zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
        if (!made) {
            return {};
        }
        Pointer shape(made.release(), Deleter{});
        if (!modify(shape, entity)) {
            return {};
        }
        return shape;
    }

private:
    // Keyed by the entity's whole 32-bit value: a reused index with a new version is a new key.
    struct EntityHash {
        std::size_t operator()(entt::entity entity) const noexcept {
            return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(entt::to_integral(entity)));
        }
    };

    Document* m_document;
    std::unordered_map<entt::entity, Pointer, EntityHash> m_cache;
};

} // namespace quorin::dawn
