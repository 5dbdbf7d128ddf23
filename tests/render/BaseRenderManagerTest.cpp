/*
 * Exercises the cache that BaseRenderManager keeps of one kit object per entity: get() builds or
 * returns it, update() refills it, and prune() and remove() drop it. A small concrete manager
 * supplies the hooks the base calls, and its `valid` set decides whether modify() succeeds, so a
 * test drives success and failure by editing that set. Counters and a removal list record the
 * calls, and live() tells how many kit objects still exist.
 */
#include "dawn/support/TestDocument.h"
#include "support/KitObjectsTest.h"

#include "render/manager/BaseRenderManager.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// A manager of transform shapes whose entities become valid when the test says so; it records
// its removals as the concrete managers log theirs.
class TransformManager final
    : public BaseRenderManager<RED::ITransformShape, zavovi::REDFactory::DefaultDeleter> {
public:
    using BaseRenderManager::BaseRenderManager;

    // Counts the attempt, not the success: two get() calls whose modify() fails leave `created` at
    // 2.
    Pointer create(entt::entity entity) override {
        ++created;
        return createTransformShape(entity);
    }
    bool modify(Pointer& object, entt::entity entity) override {
        ++modified;
        // Refuses before touching the object, so a failed rebuild leaves its earlier matrix in
        // place.
        if (valid.count(entity) == 0) {
            return false;
        }
        // The entity's number becomes the x translation, which marks the shape as filled: entity 1
        // gives 1.0 at matrix element (0, 3).
        const RED::Matrix matrix =
            RED::Matrix::Translation(RED::Vector3(double(entt::to_integral(entity)), 0, 0));
        return object->SetMatrix(&matrix, zavovi::ResourceManager::state()) == RED_OK;
    }
    // prune() also removes through this override, so its removals are logged here before the base
    // drops the entry.
    void remove(entt::entity entity) override {
        removed.push_back(entity);
        BaseRenderManager::remove(entity);
    }

    std::set<entt::entity> valid;
    int created = 0;
    int modified = 0;
    // A vector keeps duplicates, so an entity removed twice would show in its size.
    std::vector<entt::entity> removed;
};

class RenderManagerCache : public test::KitObjectsTest {
protected:
    void releaseKitObjects() override { manager.clear(); }

    test::TestDocument document;
    // Declared after `document`, which it is built on, and so destroyed before it.
    TransformManager manager{document};
    const entt::entity a = entt::entity{1};
    const entt::entity b = entt::entity{2};
    // The same index as `a` with a newer version.
    const entt::entity reusedA = entt::entity{1u | (1u << 20)};
};

TEST_F(RenderManagerCache, MakesOneKitObjectPerEntityAndHandsOutTheSameOne) {
    manager.valid = {a};
    const auto first = manager.get(a);
    const auto second = manager.get(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager.created, 1);
    EXPECT_EQ(live(), 1u);
    EXPECT_FLOAT_EQ(first->GetMatrix()(0, 3), 1.0f) << "filled by modify";
}

TEST_F(RenderManagerCache, FailedCreationCachesNothingAndDeletesTheShape) {
    EXPECT_FALSE(manager.get(a));
    EXPECT_FALSE(manager.get(a));
    EXPECT_EQ(manager.created, 2) << "asked again every time";
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(live(), 0u);

    manager.valid = {a};
    EXPECT_TRUE(manager.get(a));
    EXPECT_EQ(manager.size(), 1u);
}

TEST_F(RenderManagerCache, UpdateRebuildsInPlaceAndNeverCreates) {
    EXPECT_FALSE(manager.update(a));
    EXPECT_EQ(manager.created, 0);

    manager.valid = {a};
    const auto shape = manager.get(a);
    const int modifiedBefore = manager.modified;
    EXPECT_TRUE(manager.update(a));
    EXPECT_EQ(manager.modified, modifiedBefore + 1);
    EXPECT_EQ(manager.get(a), shape);

    manager.valid.clear();
    EXPECT_FALSE(manager.update(a)) << "a failed rebuild is reported";
    // A cached entry is returned without another modify(), so this works although `valid` is now
    // empty.
    EXPECT_EQ(manager.get(a), shape) << "and keeps the entry";
}

TEST_F(RenderManagerCache, PruneDropsOnlyWhatNobodyElseHolds) {
    manager.valid = {a, b, reusedA};
    // Only this result is kept; those for b and reusedA are discarded, leaving the manager as
    // their sole holder.
    auto heldA = manager.get(a);
    manager.get(b);
    manager.get(reusedA);
    EXPECT_EQ(manager.size(), 3u) << "a new version of an index is a new key";

    manager.prune();
    EXPECT_EQ(manager.removed.size(), 2u) << "each removed once";
    EXPECT_EQ(std::set<entt::entity>(manager.removed.begin(), manager.removed.end()),
              (std::set<entt::entity>{b, reusedA}));
    EXPECT_TRUE(manager.contains(a));
    EXPECT_EQ(live(), 1u);

    manager.removed.clear();
    manager.prune();
    EXPECT_TRUE(manager.removed.empty()) << "everything left is held elsewhere";

    // The object outlives its entry while a copy is held.
    manager.remove(a);
    EXPECT_EQ(live(), 1u);
    heldA.reset();
    EXPECT_EQ(live(), 0u);
}

} // namespace
} // namespace quorin::dawn
