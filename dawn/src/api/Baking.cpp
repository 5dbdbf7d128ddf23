/*
 * Gives the baking handle its getters and setters, all stamped from one macro so that they follow
 * the same path. A getter reads the baking component, or a default-built one when the handle has
 * none. A setter first asks whether the component is there, then compares through its own getter,
 * and only then passes the value to the edit function of that setting. The presence check has to
 * come first, because a handle without a baking would otherwise be compared with default values
 * and its document dereferenced.
 */
#include "api/Baking.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// Built once on the first call and shared by the getters, so a handle without a baking reads the
// component's own default member values and no second table of defaults has to be kept in step.
const BakingDataComponent& freshBaking() {
    static const BakingDataComponent baking;
    return baking;
}

} // namespace

// Each field reads the component (or a fresh one's value) and edits through its undoable edit.
#define QUORIN_BAKING_FIELD(Type, getter, setter, member, edit)                                              \
    Type Baking::getter() const {                                                                            \
        const auto* data = component<BakingDataComponent>();                                                 \
        return (data != nullptr ? *data : freshBaking()).member;                                             \
    }                                                                                                        \
    bool Baking::setter(Type value) {                                                                        \
        if (!holds<BakingDataComponent>() || getter() == value) {                                            \
            return false;                                                                                    \
        }                                                                                                    \
        return edit(*document(), entity(), value);                                                           \
    }

// The arguments are type, getter, setter, component member and edit function. The member is named
// separately because it can differ from the getter: cacheInterpSamplesCount reads
// cacheInterpolationSamplesCount. The doubles are compared exactly, so even the smallest
// difference goes on to the edit.
QUORIN_BAKING_FIELD(double, filteringPositionsSpacing, setFilteringPositionsSpacing, filteringPositionsSpacing,
                    editBakingFilteringPositionsSpacing)
QUORIN_BAKING_FIELD(std::uint32_t, cacheSamplesCount, setCacheSamplesCount, cacheSamplesCount,
                    editBakingCacheSamplesCount)
QUORIN_BAKING_FIELD(std::uint32_t, cacheLightsSamplingRate, setCacheLightsSamplingRate, cacheLightsSamplingRate,
                    editBakingCacheLightsSamplingRate)
QUORIN_BAKING_FIELD(std::uint32_t, cacheHemiSamplingRate, setCacheHemiSamplingRate, cacheHemiSamplingRate,
                    editBakingCacheHemiSamplingRate)
QUORIN_BAKING_FIELD(std::uint32_t, cacheInterpSamplesCount, setCacheInterpSamplesCount,
                    cacheInterpolationSamplesCount, editBakingCacheInterpSamplesCount)
QUORIN_BAKING_FIELD(std::uint32_t, estimatorSamplingRate, setEstimatorSamplingRate, estimatorSamplingRate,
                    editBakingEstimatorSamplingRate)
QUORIN_BAKING_FIELD(std::uint32_t, estimatorInterpSamplesCount, setEstimatorInterpSamplesCount,
                    estimatorInterpolationSamplesCount, editBakingEstimatorInterpSamplesCount)
QUORIN_BAKING_FIELD(double, cacheMergeBorderShrink, setCacheMergeBorderShrink, cacheMergeBorderShrink,
                    editBakingCacheMergeBorderShrink)

#undef QUORIN_BAKING_FIELD

} // namespace quorin::dawn
