#pragma once

#include "entt/entt.hpp"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

// Records, by name and in order, every construction of the component types it watches on one
// registry, so that a test can check the order in which an entity was put together. It
// disconnects itself when it goes; the registry must outlive it.
class ConstructionLog {
public:
    explicit ConstructionLog(entt::registry& registry) : m_registry(&registry) {}
    ~ConstructionLog() {
        for (const auto& disconnect : m_disconnects) {
            disconnect();
        }
    }
    ConstructionLog(const ConstructionLog&) = delete;
    ConstructionLog& operator=(const ConstructionLog&) = delete;

    template <typename Component> ConstructionLog& watch(std::string name) {
        m_probes.push_back(std::make_unique<Probe>(Probe{std::move(name), &m_names}));
        Probe& probe = *m_probes.back();
        m_registry->on_construct<Component>().template connect<&Probe::record>(probe);
        m_disconnects.emplace_back(
            [registry = m_registry, &probe] { registry->on_construct<Component>().disconnect(probe); });
        return *this;
    }

    [[nodiscard]] const std::vector<std::string>& names() const { return m_names; }

private:
    struct Probe {
        std::string name;
        std::vector<std::string>* names;

        void record(entt::registry& /*registry*/, entt::entity /*entity*/) { names->push_back(name); }
    };

    entt::registry* m_registry;
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<Probe>> m_probes;
    std::vector<std::function<void()>> m_disconnects;
};

} // namespace quorin::test
