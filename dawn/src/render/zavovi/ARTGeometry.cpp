/*
 * Maps entity keys to shared geometry instances and puts them on or takes them off the earth. A
 * record is made by `set` and starts hidden; `setVisible` compares the wanted state with the
 * remembered one, so repeating a call does no kit work. Pointers handed out share ownership with
 * the record, so a geometry can outlive its record until the last holder drops it. Calls with an
 * unknown key change nothing.
 */
#include "render/zavovi/ARTGeometry.h"

#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "ART/ART.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn::zavovi {

// A shared pointer built from a null instance together with this deleter still runs it, so null
// has to be accepted here.
void ARTGeometry::GeometryDeleter::operator()(RED::Object* geometry) const {
    if (geometry == nullptr) {
        return;
    }
    RED::Object* singleton = ART::Factory::CreateInstance(ART::CID_AssetManager);
    auto* assets = singleton != nullptr ? singleton->As<ART::IAssetManager>() : nullptr;
    if (assets == nullptr) {
        foundation::verify(false, QUORIN_HERE, "singleton.get()");
        return;
    }
    detail::verifyHelper(assets->DeleteGeometry(geometry), "assets->DeleteGeometry(geometry)");
}

// Takes the lowest byte first, so 0x01020304 is hashed as 04, 03, 02, 01 whatever the byte order
// of the machine. The 64-bit product wraps on overflow, which is well defined for unsigned values.
std::size_t ARTGeometry::KeyHash::operator()(std::uint32_t key) const noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= (key >> (8 * byte)) & 0xFFu;
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

ARTGeometry::ARTGeometry() {
    m_records.max_load_factor(1.0f);
    m_records.rehash(8);
}

ARTGeometry::~ARTGeometry() = default;

// Starts a new ownership count for the raw pointer, so the instance must not already be held by
// another Pointer; two counts would delete the same geometry twice.
ARTGeometry::Pointer ARTGeometry::set(std::uint32_t key, RED::Object* instance) {
    Record& record = m_records[key];
    record.instance = Pointer(instance, GeometryDeleter{});
    record.visible = false;
    return record.instance;
}

ARTGeometry::Pointer ARTGeometry::get(std::uint32_t key) const {
    const auto found = m_records.find(key);
    return found != m_records.end() ? found->second.instance : Pointer();
}

// Searches all records in turn, so its cost grows with their number, unlike the lookups by key.
std::optional<std::uint32_t> ARTGeometry::keyOf(const RED::Object* instance) const {
    for (const auto& [key, record] : m_records) {
        if (record.instance.get() == instance) {
            return key;
        }
    }
    return std::nullopt;
}

bool ARTGeometry::erase(std::uint32_t key) {
    return m_records.erase(key) > 0;
}

void ARTGeometry::clear() {
    m_records.clear();
}

void ARTGeometry::setVisible(std::uint32_t key, bool visible, const RED::Matrix& origin) {
    const auto found = m_records.find(key);
    if (found == m_records.end()) {
        return;
    }
    Record& record = found->second;
    // The origin is only used on the change from hidden to shown. A geometry already on the earth
    // keeps its old origin until it is hidden and shown again.
    if (visible && !record.visible && record.instance) {
        RED::Object* world = ART::Factory::CreateInstance(ART::CID_World);
        auto* iWorld = world != nullptr ? world->As<ART::IWorld>() : nullptr;
        RED::Object* planet = iWorld != nullptr ? iWorld->GetPlanet(ART::PID_EARTH) : nullptr;
        if (auto* earth = planet != nullptr ? planet->As<ART::IPlanet>() : nullptr) {
            const RED::Object* geometry = record.instance.get();
            ZAVOVI_VERIFY(earth->AddGeometry(geometry, origin));
        }
    } else if (!visible && record.visible) {
        World::removeGeometry(record.instance);
    }
    record.visible = visible;
}

bool ARTGeometry::isVisible(std::uint32_t key) const {
    const auto found = m_records.find(key);
    return found != m_records.end() && found->second.visible;
}

void ARTGeometry::setMatrix(std::uint32_t key, const RED::Matrix& matrix) {
    const auto found = m_records.find(key);
    if (found == m_records.end() || !found->second.instance) {
        return;
    }
    if (auto* instance = found->second.instance->As<ART::IGeometryInstance>()) {
        ZAVOVI_VERIFY(instance->SetMatrix(matrix));
    }
}

// The function must not add or erase records, because that can invalidate the iterator of this
// loop.
void ARTGeometry::forEach(const std::function<void(std::uint32_t, const Pointer&)>& function) const {
    for (const auto& [key, record] : m_records) {
        if (record.instance) {
            function(key, record.instance);
        }
    }
}

} // namespace quorin::dawn::zavovi
