/*
 * Owns the kit's objects and the list of texture names waiting for deletion, both guarded by one
 * mutex. Because that mutex is not recursive, no object's destructor may run while it is held.
 */
#include "core/Registry.h"

namespace RED::detail {

Registry& Registry::instance() {
    // Never destroyed: objects still alive at exit stay reachable instead of being torn down in
    // an unknown order during static destruction.
    static Registry* registry = new Registry();
    return *registry;
}

void Registry::adopt(std::unique_ptr<Object> object) {
    const std::lock_guard lock(m_mutex);
    // Read before the move, which empties the pointer.
    const Object* key = object.get();
    m_objects.emplace(key, std::move(object));
}

bool Registry::contains(const Object* object) const {
    const std::lock_guard lock(m_mutex);
    // Only the address is compared, so a dangling pointer may be passed. A newer object at the
    // same address also answers true, which is why Handle checks the serial as well.
    return m_objects.contains(object);
}

bool Registry::destroy(const Object* object) {
    std::unique_ptr<Object> owned;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_objects.find(object);
        if (found == m_objects.end()) {
            return false;
        }
        owned = std::move(found->second);
        m_objects.erase(found);
    }
    // Runs the destructor after unlocking, so it can call back into the registry.
    owned.reset();
    return true;
}

std::size_t Registry::size() const {
    const std::lock_guard lock(m_mutex);
    return m_objects.size();
}

void Registry::deferTextureDeletion(unsigned int name) {
    const std::lock_guard lock(m_mutex);
    m_textureDeletions.push_back(name);
}

std::vector<unsigned int> Registry::takeTextureDeletions() {
    const std::lock_guard lock(m_mutex);
    // Leaves the list empty, so each pending entry is handed out once.
    return std::exchange(m_textureDeletions, {});
}

void Registry::dropTextureDeletions() {
    const std::lock_guard lock(m_mutex);
    m_textureDeletions.clear();
}

} // namespace RED::detail
