#pragma once

// Bakings: the settings with which the render engine bakes the global-illumination cache of the
// scene. The setters accept any value of the field's type; each is a guarded write that tells
// the BakingObservers, refusing an unchanged value or an entity that is not alive, lacks the
// settings, is soft-deleted or locked.
//
// The getters expect a baking; the entity handles make sure of that before calling.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <cstdint>

namespace quorin::dawn {

class Document;

// A new baking named "Baking-" and three random characters, with the default settings.
entt::entity createBaking(Document& document, ArchetypeLevel level);

[[nodiscard]] double bakingFilteringPositionsSpacing(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingCacheSamplesCount(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingCacheLightsSamplingRate(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingCacheHemiSamplingRate(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingCacheInterpSamplesCount(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingEstimatorSamplingRate(const Document& document, entt::entity entity);
[[nodiscard]] std::uint32_t bakingEstimatorInterpSamplesCount(const Document& document, entt::entity entity);
[[nodiscard]] double bakingCacheMergeBorderShrink(const Document& document, entt::entity entity);

bool setBakingFilteringPositionsSpacing(Document& document, entt::entity entity, double value);
bool setBakingCacheSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingCacheLightsSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingCacheHemiSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingCacheInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingEstimatorSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingEstimatorInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool setBakingCacheMergeBorderShrink(Document& document, entt::entity entity, double value);

} // namespace quorin::dawn
