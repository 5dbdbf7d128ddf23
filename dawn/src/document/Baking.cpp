/*
 * Keeps the settings of a baking in one BakingDataComponent, with a typed getter and setter for
 * each setting. Getters hand a member pointer to field; setters hand the same pointer to
 * writeField along with the matching BakingObserver method, so the comparison, the store and the
 * notification are written once. A further setting therefore needs a member, an observer method
 * and a thin getter and setter that name them.
 */
#include "document/Baking.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

constexpr const char* kBakingPrefix = "Baking-";

// Value is deduced from the member pointer, so one body serves both the double and the 32-bit
// settings. The reference points into the component's storage; the getters return by value, so no
// caller keeps a reference that adding or removing components could invalidate.
template <typename Value>
const Value& field(const Document& document, entt::entity entity, Value BakingDataComponent::*member) {
    return registryOf(document).get<BakingDataComponent>(entity).*member;
}

// The guarded write of one setting, telling `changed` on every BakingObserver.
template <typename Value>
bool writeField(Document& document, entt::entity entity, Value BakingDataComponent::*member, Value value,
                void (BakingObserver::*changed)(entt::entity, Value)) {
    // The two false arguments are force and silent, in the order Registry::setFov passes them. The
    // three callables test for an equal value, store the new one and announce it. With 64 stored,
    // writing 64 is refused and nobody is told; writing 128 stores it and calls changed with the
    // entity and 128. They capture by reference, so they must not be kept beyond this call.
    return registryOf(document).guardedWrite<BakingDataComponent>(
        entity, false, false, [&](const BakingDataComponent& current) { return current.*member == value; },
        [&](BakingDataComponent& current) { current.*member = value; },
        [&] { document.notify<BakingObserver>(changed, entity, value); });
}

} // namespace

entt::entity createBaking(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<BakingDataComponent>(entity);
    registry.emplace<BakingComponent>(entity);
    // The base parts come last, so the settings and the baking tag are already there for anything
    // that reacts to the name or level.
    emplaceArchetypeBase(document, entity, makeArchetypeName(kBakingPrefix), level);
    return entity;
}

double bakingFilteringPositionsSpacing(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::filteringPositionsSpacing);
}

std::uint32_t bakingCacheSamplesCount(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::cacheSamplesCount);
}

std::uint32_t bakingCacheLightsSamplingRate(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::cacheLightsSamplingRate);
}

std::uint32_t bakingCacheHemiSamplingRate(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::cacheHemiSamplingRate);
}

// Reads a different member from bakingCacheSamplesCount, despite the similar name; the estimator
// has its own interpolation count as well.
std::uint32_t bakingCacheInterpSamplesCount(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::cacheInterpolationSamplesCount);
}

std::uint32_t bakingEstimatorSamplingRate(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::estimatorSamplingRate);
}

std::uint32_t bakingEstimatorInterpSamplesCount(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::estimatorInterpolationSamplesCount);
}

double bakingCacheMergeBorderShrink(const Document& document, entt::entity entity) {
    return field(document, entity, &BakingDataComponent::cacheMergeBorderShrink);
}

// Here and in the setters below, Value is deduced from the member, the argument and the observer
// method together, so all three must have exactly the same type. Pairing a double setting with a
// std::uint32_t notification does not compile.
bool setBakingFilteringPositionsSpacing(Document& document, entt::entity entity, double value) {
    return writeField(document, entity, &BakingDataComponent::filteringPositionsSpacing, value,
                      &BakingObserver::filteringPositionsSpacingChanged);
}

bool setBakingCacheSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::cacheSamplesCount, value,
                      &BakingObserver::cacheSamplesCountChanged);
}

bool setBakingCacheLightsSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::cacheLightsSamplingRate, value,
                      &BakingObserver::cacheLightsSamplingRateChanged);
}

bool setBakingCacheHemiSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::cacheHemiSamplingRate, value,
                      &BakingObserver::cacheHemiSamplingRateChanged);
}

bool setBakingCacheInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::cacheInterpolationSamplesCount, value,
                      &BakingObserver::cacheInterpSamplesCountChanged);
}

bool setBakingEstimatorSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::estimatorSamplingRate, value,
                      &BakingObserver::estimatorSamplingRateChanged);
}

bool setBakingEstimatorInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return writeField(document, entity, &BakingDataComponent::estimatorInterpolationSamplesCount, value,
                      &BakingObserver::estimatorInterpSamplesCountChanged);
}

// Equality is exact for this double too, so even a tiny difference from the stored value counts as
// a change and is announced.
bool setBakingCacheMergeBorderShrink(Document& document, entt::entity entity, double value) {
    return writeField(document, entity, &BakingDataComponent::cacheMergeBorderShrink, value,
                      &BakingObserver::cacheMergeBorderShrinkChanged);
}

} // namespace quorin::dawn
