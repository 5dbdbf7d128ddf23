// The global-illumination bake: what it gives, its progress, and stopping it from another thread.
#include "support/ArtFixture.h"
#include "support/CpuTime.h"

#include <chrono>
#include <cmath>
#include <future>
#include <mutex>

namespace kittest {
namespace {

// Progress fractions heard by the bake's callback; the first one past 0 (a point is baked: the
// tracing is under way) opens started.
struct Progress {
    // Guards values and signalled, because record may run on the bake's thread while the test
    // thread is waiting.
    std::mutex mutex;
    std::vector<float> values;
    // Can be fulfilled only once: a second set_value would throw std::future_error from inside the
    // bake's callback, which is why signalled exists.
    std::promise<void> started;
    bool signalled = false;

    // Static so that it can be passed as a plain function pointer; data is the Progress that
    // bake() hands over as the generator's last argument, so that object must outlive the bake.
    static void record(float fraction, void* data) {
        auto* progress = static_cast<Progress*>(data);
        const std::lock_guard lock(progress->mutex);
        progress->values.push_back(fraction);
        // A report of exactly 0 is stored but does not open started, so a waiter knows that some
        // work is already done.
        if (!progress->signalled && fraction > 0.0f) {
            progress->signalled = true;
            progress->started.set_value();
        }
    }
};

// The lists one bake works on, held together so that they outlive the call and can be handed to a
// second bake.
struct Caches {
    ART::GICaches record;
    ART::GIFilteringPositions indoor;
    ART::GIFilteringPositions outdoor;
};

// Two floor tiles: one in the open, one shut in a box with a point light inside.
class Bake : public ArtFixture {
protected:
    // A fatal failure in the fixture's own SetUp returns only from that function, so it has to be
    // checked here before anything is built on a half-made fixture.
    void SetUp() override {
        ArtFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        root = makeTransform();
        // Lies about 98 units from the box along x, so neither the box nor the light inside it
        // matters to this tile.
        open = makeQuad(100.0, 0.0, 101.0, 1.0, 0.0);
        shut = makeQuad(0.0, 0.0, 1.0, 1.0, 0.0);
        // Spans z -0.5 to 2 and so encloses both the shut tile at z 0 and the light at z 1.5, with
        // room on every side.
        box = makeBox({-1.0, -1.0, -0.5}, {2.0, 2.0, 2.0});
        // Black walls bounce nothing: what reaches the tiles is the sky's and the light's own.
        ASSERT_EQ(box->SetMaterial(makeDiffuseMaterial(RED::Color::BLACK), state()), RED_OK);
        light = make<RED::ILightShape>(RED::CID_LightShape);
        const float intensity = 2.0f;
        // Placed over the centre of the shut tile. Without attenuation the distance drops out, so
        // the expected irradiance depends only on the angle.
        ASSERT_EQ(light->SetPointLight(RED::ATN_NONE, &intensity, {0.5, 0.5, 1.5}, RED::Color::WHITE,
                                       RED::Color::WHITE, state()),
                  RED_OK);
        for (RED::Object* child : {open->As<RED::Object>(), shut->As<RED::Object>(), box->As<RED::Object>(),
                                   light->As<RED::Object>()}) {
            ASSERT_EQ(root->AddChild(child, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
    }

    // Bakes everything under root and returns the generator's code for the caller to check.
    // withLight decides whether the point light is in the list of lights to bake; without a
    // progress object neither callback nor data is passed. The sun flag is fixed to false here, so
    // a test that wants the sun calls the generator itself.
    RED_RC bake(Caches& caches, int hemisphereRays, Progress* progress, bool withLight = true) {
        const std::vector<RED::Object*> baked{light};
        const std::vector<RED::Object*> none;
        ART::GICaches& r = caches.record;
        return assets().GenerateGeometryGICache(
            r.giCaches, r.giCachesBakedLights, r.aoCaches, r.groundAo, r.groundBc, root,
            RED::LayerSet::ALL_LAYERS, caches.indoor, caches.outdoor, none, none, withLight ? baked : none,
            none, none, false, RED::Color(0.3), 0.0, 100, 1, hemisphereRays, 30, 1000, 10, 0.5, false,
            r.sunDirection, progress ? &Progress::record : nullptr, progress);
    }

    // The points baked for a mesh.
    static const ART::GICache& cacheOf(const ART::GICacheList& caches, const RED::Object* mesh) {
        // The result refers into the caller's list, so it is valid only as long as that list is
        // neither baked again nor destroyed.
        for (const ART::GICache& cache : caches) {
            if (cache.shape == mesh) {
                return cache;
            }
        }
        // Static so that the reference returned for a missing mesh stays valid after the return.
        // ADD_FAILURE is used because the ASSERT macros cannot be used in a function that returns
        // a value.
        static const ART::GICache none;
        ADD_FAILURE() << "no cache for the mesh";
        return none;
    }

    RED::ITransformShape* root = nullptr;
    RED::IMeshShape* box = nullptr;
    RED::IMeshShape* open = nullptr;
    RED::IMeshShape* shut = nullptr;
    RED::ILightShape* light = nullptr;
};

TEST_F(Bake, LightsWhatTheSkyAndTheLightsReach) {
    Caches caches;
    Progress progress;
    ASSERT_EQ(bake(caches, 64, &progress), RED_OK);
    const ART::GICache& outside = cacheOf(caches.record.giCaches, open);
    const ART::GICache& inside = cacheOf(caches.record.giCaches, shut);
    ASSERT_EQ(outside.points.size(), 2u) << "one point per triangle";
    ASSERT_EQ(inside.points.size(), 2u);
    for (const ART::GICachePoint& point : outside.points) {
        // The white sky, open from the tile's whole hemisphere; the light is shut in the box.
        EXPECT_NEAR(point.irradiance.R, 1.0, 1e-6);
        EXPECT_NEAR(point.normal._z, 1.0, 1e-9);
    }
    for (const ART::GICachePoint& point : inside.points) {
        // No sky, but the light 1.5 above: 2 x cos(angle), no fall-off.
        const RED::Vector3 towards = RED::Vector3(0.5, 0.5, 1.5) - point.position;
        // The tile's normal is +Z, so the cosine is the z part of the unit vector to the light. A
        // point at (2/3, 1/3, 0), for example, has towards (-1/6, 1/6, 1.5) with length 1.518,
        // which gives 2 x 1.5 / 1.518 = 1.976.
        const double expected = 2.0 * towards._z / towards.GetLength();
        EXPECT_NEAR(point.irradiance.G, expected, 1e-4);
    }
    // With no sky inside and black walls, the baked light is all there is, so its separate share
    // has to equal the total.
    EXPECT_NEAR(cacheOf(caches.record.giCachesBakedLights, shut).points[0].irradiance.B,
                inside.points[0].irradiance.B, 1e-6);
    // Exactly zero rather than nearly: the box cuts off every path from the light to the open
    // tile.
    EXPECT_EQ(cacheOf(caches.record.giCachesBakedLights, open).points[0].irradiance.R, 0.0f);
    for (const ART::AOCache& ao : caches.record.aoCaches) {
        // Occlusion is 1 for the tile that is shut in and 0 for the one under the open sky. -1
        // marks other shapes, such as the box, whose values are not checked.
        const float expected = ao.shape == shut->As<RED::Object>()   ? 1.0f
                               : ao.shape == open->As<RED::Object>() ? 0.0f
                                                                     : -1.0f;
        if (expected >= 0.0f) {
            // One value per baked point, hence two for a tile of two triangles.
            EXPECT_EQ(ao.occlusion, std::vector<float>(2, expected));
        }
    }
    EXPECT_EQ(caches.record.groundAo.size(),
              std::size_t(ART::GICaches::groundGridSize * ART::GICaches::groundGridSize));
    EXPECT_EQ(caches.record.groundBc.size(), caches.record.groundAo.size());
    // Progress: from 0 to exactly 1, never backwards.
    ASSERT_GE(progress.values.size(), 3u);
    // The values are read without the mutex because bake() ran on this thread and has returned.
    EXPECT_EQ(progress.values.front(), 0.0f);
    EXPECT_EQ(progress.values.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    // is_sorted lets equal neighbours pass, so this count is what proves that completion is
    // reported once.
    EXPECT_EQ(std::count(progress.values.begin(), progress.values.end(), 1.0f), 1);
}

// Light-coloured walls bounce the light inside the box back and forth: the tile receives much more
// than the light's direct share, and the walls' colour tints it.
TEST_F(Bake, GathersLightBouncedBetweenSurfaces) {
    // The walls are still black from SetUp, so this bake measures the direct light alone and
    // serves as the baseline.
    Caches black;
    ASSERT_EQ(bake(black, 256, nullptr), RED_OK);
    const float direct = cacheOf(black.record.giCaches, shut).points[0].irradiance.G;
    // Only the material changes; the geometry and the light stay as they were, so any difference
    // between the two bakes comes from the walls. Their blue reflectance is half that of red and
    // green.
    ASSERT_EQ(box->SetMaterial(makeDiffuseMaterial({0.8, 0.8, 0.4}), state()), RED_OK);
    Caches tinted;
    ASSERT_EQ(bake(tinted, 256, nullptr), RED_OK);
    const RED::Color bounced = cacheOf(tinted.record.giCaches, shut).points[0].irradiance;
    // With a direct share of about 1.98, the bounced value has to pass about 2.97, a margin well
    // beyond sampling noise.
    EXPECT_GT(bounced.G, 1.5f * direct) << "bounced " << bounced.G << ", direct " << direct;
    // The light is white and gives each channel the same direct share, so a lower blue can come
    // only from the walls.
    EXPECT_LT(bounced.B, bounced.G) << "the yellow walls tint what they bounce";
    // The outside tile, far from the box, sees only the sky either way.
    EXPECT_NEAR(cacheOf(tinted.record.giCaches, open).points[0].irradiance.R, 1.0, 1e-6);
}

TEST_F(Bake, TheSunCountsOnlyWhenAskedFor) {
    Caches caches;
    // Set before the first bake, which receives the direction but has its sun flag off: a
    // direction alone must not add light.
    caches.record.sunDirection = {0.0, 0.0, 1.0};
    ASSERT_EQ(bake(caches, 8, nullptr, false), RED_OK);
    // Both results are copied out as plain floats because the second bake writes into the same
    // lists.
    const float skyOnly = cacheOf(caches.record.giCaches, open).points[0].irradiance.R;
    const float shutWithoutSun = cacheOf(caches.record.giCaches, shut).points[0].irradiance.R;
    ART::GICaches& r = caches.record;
    const std::vector<RED::Object*> none;
    // Repeats the settings of the bake above, with 8 rays and no baked lights; the only difference
    // that matters is the true before the sun direction.
    ASSERT_EQ(assets().GenerateGeometryGICache(r.giCaches, r.giCachesBakedLights, r.aoCaches, r.groundAo,
                                               r.groundBc, root, RED::LayerSet::ALL_LAYERS, caches.indoor,
                                               caches.outdoor, none, none, none, none, none, false,
                                               RED::Color(0.3), 0.0, 100, 1, 8, 30, 1000, 10, 0.5, true,
                                               r.sunDirection, nullptr, nullptr),
              RED_OK);
    // The sun stands straight above a tile facing up, so its cosine is 1 and it adds a full 1.0 to
    // what the sky gives.
    EXPECT_NEAR(cacheOf(r.giCaches, open).points[0].irradiance.R, skyOnly + 1.0f, 1e-5);
    // The box shades the tile inside from the sun.
    EXPECT_EQ(cacheOf(r.giCaches, shut).points[0].irradiance.R, shutWithoutSun);
}

TEST_F(Bake, StopsWithinASecondOfAStopFromAnotherThread) {
    // A floor of 3200 triangles and 20000 rays a point: a minute of work or more.
    std::vector<float> positions;
    std::vector<int> triangles;
    // 40 x 40 cells of two triangles make the 3200, on a grid of 41 x 41 = 1681 vertices.
    constexpr int side = 40;
    for (int j = 0; j <= side; ++j) {
        for (int i = 0; i <= side; ++i) {
            // The floor covers x 20 to 24 and y 0 to 4, clear of both the box and the open tile.
            positions.insert(positions.end(), {float(i) * 0.1f + 20.0f, float(j) * 0.1f, 0.0f});
        }
    }
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // Vertices are stored row by row, side + 1 to a row. For i = 2, j = 1, a is 43 and the
            // cell gives the triangles (43, 44, 85) and (43, 85, 84), both counter-clockwise seen
            // from above.
            const int a = j * (side + 1) + i;
            triangles.insert(triangles.end(), {a, a + 1, a + side + 2, a, a + side + 2, a + side + 1});
        }
    }
    RED::IMeshShape* floor = make<RED::IMeshShape>(RED::CID_MeshShape);
    ASSERT_EQ(floor->SetArray(RED::MCL_VERTEX, positions.data(), int(positions.size() / 3), 3, RED::MFT_FLOAT,
                              state()),
              RED_OK);
    ASSERT_EQ(floor->AddTriangles(triangles.data(), int(triangles.size() / 3), state()), RED_OK);
    ASSERT_EQ(root->AddChild(floor, RED_SHP_DAG_UPDATE, state()), RED_OK);
    Caches caches;
    Progress progress;
    // Taken before the bake starts, and only once: a second get_future on the same promise would
    // throw.
    std::future<void> started = progress.started.get_future();
    // The async policy forces a thread of its own; a deferred task would not start until get().
    // The future is declared after caches and progress on purpose: its destructor waits for the
    // bake, so if an ASSERT below returns early, the objects the bake uses are still alive.
    std::future<RED_RC> running =
        std::async(std::launch::async, [&] { return bake(caches, 20'000, &progress); });
    // Waits until a point is baked, so that the stop meets a bake in progress; with none running
    // it would return RED_NOTHING_CHANGED.
    ASSERT_EQ(started.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The second is the bake's work after the stop, in processor time (the waiting thread spends
    // none), which a loaded machine does not stretch; the wait itself only ends a hung bake.
    const double stopped = quorin::test::processCpuSeconds();
    EXPECT_EQ(assets().StopGenerateGeometryGICache(), RED_OK);
    ASSERT_EQ(running.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the bake did not stop";
    EXPECT_LT(quorin::test::processCpuSeconds() - stopped, 1.0) << "the bake did not stop within a second";
    // A stopped bake is not reported as an error, but it leaves no partial results behind: the
    // lists checked next are empty.
    EXPECT_EQ(running.get(), RED_NOTHING_CHANGED);
    EXPECT_TRUE(caches.record.giCaches.empty());
    EXPECT_TRUE(caches.record.groundAo.empty());
    // A stop without a bake changes nothing and does not spoil the next bake.
    EXPECT_EQ(assets().StopGenerateGeometryGICache(), RED_NOTHING_CHANGED);
    // Reuses the same caches, with the big floor still under root, so only 4 rays a point keep
    // this bake short.
    EXPECT_EQ(bake(caches, 4, nullptr), RED_OK);
    EXPECT_FALSE(caches.record.giCaches.empty());
}

TEST_F(Bake, RefusesWhatItCannotBake) {
    Caches caches;
    ART::GICaches& r = caches.record;
    const std::vector<RED::Object*> none;
    // Called directly because bake() always passes root; here the sixth argument, the root, is
    // null.
    EXPECT_EQ(assets().GenerateGeometryGICache(r.giCaches, r.giCachesBakedLights, r.aoCaches, r.groundAo,
                                               r.groundBc, nullptr, RED::LayerSet::ALL_LAYERS, caches.indoor,
                                               caches.outdoor, none, none, none, none, none, false,
                                               RED::Color(0.3), 0.0, 100, 1, 8, 30, 1000, 10, 0.5, false,
                                               r.sunDirection, nullptr, nullptr),
              RED_INVALID_OBJECT);
}

TEST_F(Bake, FilteringPositionsCoverTheSceneAtTheSpacing) {
    ART::GIFilteringPositions positions;
    // The scene spans x -1..101 and y -1..2: 103 x 4 positions a metre apart, at mid-height indoors.
    ASSERT_EQ(assets().GenerateGIFilteringPositions(positions, {0.0, 0.0, 0.0}, true, root, 1.0, 0.0),
              RED_OK);
    EXPECT_EQ(positions.positions.size(), 103u * 4u);
    // The first position is the minimum corner. Its height is the middle of the scene's z range,
    // which the box sets: (-0.5 + 2.0) / 2 = 0.75.
    EXPECT_EQ(positions.positions.front(), RED::Vector3(-1.0, -1.0, 0.75));
    EXPECT_EQ(positions.spacing, 1.0);
    // Outdoors they are at eye height over the ground and reach 10 spacings around the reference.
    ASSERT_EQ(assets().GenerateGIFilteringPositions(positions, {0.0, 0.0, 0.0}, false, root, 2.0, 1.0),
              RED_OK);
    // Ten spacings of 2 around the origin start the grid at -20 in x and y; the height is 1.5
    // above the 1.0 passed as the last argument.
    EXPECT_EQ(positions.positions.front(), RED::Vector3(-20.0, -20.0, 2.5));
    // The grid covers the reach and the scene together. In x it runs from -20 to 100, the last
    // step inside the scene's end at 101, which is 120 / 2 + 1 = 61 positions; in y the reach of
    // -20 to 20 already holds the scene, giving 21.
    EXPECT_EQ(positions.positions.size(), 61u * 21u);
    for (const double spacing : {0.0, -1.0}) {
        EXPECT_EQ(assets().GenerateGIFilteringPositions(positions, {}, true, root, spacing, 0.0),
                  RED_BAD_PARAM);
        // The positions left by the successful call above must be gone, so a refused call cannot
        // pass for a result.
        EXPECT_TRUE(positions.positions.empty());
    }
    // Positive but far too fine: about 1e8 steps in x by 3e6 in y would be some 3e14 positions.
    EXPECT_EQ(assets().GenerateGIFilteringPositions(positions, {}, true, root, 1e-6, 0.0), RED_BAD_PARAM);
    // A transform without children has no extent to cover, which is reported as nothing to do
    // rather than as a bad parameter.
    EXPECT_EQ(assets().GenerateGIFilteringPositions(positions, {}, true, makeTransform(), 1.0, 0.0),
              RED_NOTHING_CHANGED);
}

// A room of 4 x 4 x 3 m with a window in its south wall, the sun low in the south shining through
// it onto the floor, under an even sky; seen from beside the window. The world's real-time view of
// it, once baked, is about as bright as the ray tracer's path-traced picture of the same room.
class SunlitRoom : public ArtFixture {
protected:
    static constexpr int width = 96;
    static constexpr int height = 72;
    // A unit vector by construction, 0.7 radians above the southern horizon. Sunlight through the
    // window, z 0.8 to 2.2 in the wall at y -2, lands 0.8 / tan(0.7) = 0.95 to 2.61 further north,
    // so the bright patch on the floor runs from y -1.05 to 0.61.
    const RED::Vector3 towardsSun{0.0, -std::cos(0.7), std::sin(0.7)};
    const RED::Vector3 eye{0.0, -1.6, 1.6};
    const RED::Vector3 target{0.0, 2.0, 0.6};
    // In radians, and shared by both renderers, like the eye, target and picture size, so that the
    // mean brightnesses compare the same view.
    static constexpr double halfAngle = 0.6;
    const RED::Color skyColor{0.6, 0.7, 0.9};

    // A quad of four corners, counter-clockwise seen from where its normal points.
    RED::IMeshShape* makePanel(const RED::Vector3& a, const RED::Vector3& b, const RED::Vector3& c,
                               const RED::Vector3& d) {
        // Needs a, b and c not to lie on one line, or there is no normal. For the floor, (4, 0, 0)
        // x (4, 4, 0) = (0, 0, 16), which points up.
        RED::Vector3 n = (b - a).Cross(c - a);
        n.Normalize();
        std::vector<float> positions, normals;
        for (const RED::Vector3& p : {a, b, c, d}) {
            positions.insert(positions.end(), {float(p._x), float(p._y), float(p._z)});
            normals.insert(normals.end(), {float(n._x), float(n._y), float(n._z)});
        }
        // Both triangles share the diagonal from a to c and keep the winding of the corners, so
        // they face the same way as the normal.
        return makeMesh(positions, normals, {0, 1, 2, 0, 2, 3});
    }

    // The room (walls and ceiling unless open, the floor always), light grey.
    RED::ITransformShape* makeRoom(bool open) {
        RED::ITransformShape* root = makeTransform();
        const auto add = [&](RED::IMeshShape* mesh) { EXPECT_EQ(root->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK); };
        using V = RED::Vector3;
        add(makePanel(V(-2, -2, 0), V(2, -2, 0), V(2, 2, 0), V(-2, 2, 0)));
        if (!open) {
            // The ceiling and the next three walls list their corners so that the normals point
            // into the room; the ceiling's comes out as -Z.
            add(makePanel(V(-2, -2, 3), V(-2, 2, 3), V(2, 2, 3), V(2, -2, 3)));
            add(makePanel(V(-2, 2, 0), V(2, 2, 0), V(2, 2, 3), V(-2, 2, 3)));
            add(makePanel(V(-2, -2, 0), V(-2, 2, 0), V(-2, 2, 3), V(-2, -2, 3)));
            add(makePanel(V(2, 2, 0), V(2, -2, 0), V(2, -2, 3), V(2, 2, 3)));
            // The south wall around the window (x -1..1, z 0.8..2.2).
            add(makePanel(V(-2, -2, 0), V(-1, -2, 0), V(-1, -2, 3), V(-2, -2, 3)));
            // Two full-height strips flank the window, and the two panels after them close it
            // below 0.8 and above 2.2.
            add(makePanel(V(1, -2, 0), V(2, -2, 0), V(2, -2, 3), V(1, -2, 3)));
            add(makePanel(V(-1, -2, 0), V(1, -2, 0), V(1, -2, 0.8), V(-1, -2, 0.8)));
            add(makePanel(V(-1, -2, 2.2), V(1, -2, 2.2), V(1, -2, 3), V(-1, -2, 3)));
        }
        EXPECT_EQ(root->SetMaterial(makeDiffuseMaterial(RED::Color{0.7}), state()), RED_OK);
        return root;
    }

    RED::IImage2D* makeSkyImage() {
        std::vector<float> texels;
        // Each texel has the same colour, so how the image is mapped onto the sky cannot make the
        // two renderers differ.
        for (int i = 0; i < 16 * 8; ++i) {
            texels.insert(texels.end(), {skyColor.R, skyColor.G, skyColor.B});
        }
        RED::Object* made = nullptr;
        EXPECT_EQ(resources().CreateImage2D(made, state()), RED_OK);
        auto* image = made->As<RED::IImage2D>();
        EXPECT_EQ(image->SetLocalPixels(texels.data(), RED::FMT_FLOAT_RGB, 16, 8, state()), RED_OK);
        return image;
    }

    // The world's picture of the room under the sky and the sun.
    double renderArt(RED::ITransformShape* room, bool bake, const std::string& name, double* bakeSeconds = nullptr) {
        ART::IOptions* options = world().As<ART::IOptions>();
        EXPECT_EQ(options->SetOptionValue(ART::OPTIONS_SHADOWS, 1), RED_OK);
        EXPECT_EQ(earth().SetEnvironment(makeSkyImage(), 1.0, RED::Matrix::IDENTITY, 10000.0), RED_OK);
        // SetSunMatrix takes the inverse of the sun's placement, so the translation out to the sun
        // is built first and then inverted.
        RED::Matrix sun = RED::Matrix::Translation(towardsSun * earth().GetSunDistance());
        EXPECT_TRUE(sun.Invert());
        EXPECT_EQ(earth().SetSunMatrix(sun), RED_OK);
        EXPECT_EQ(observer().SetViewMatrix(lookFrom(eye, target)), RED_OK);
        EXPECT_EQ(observer().SetFOV(halfAngle), RED_OK);
        const Picture picture = startWorld(width, height);
        const Placed placed = place(room, RED::Matrix::IDENTITY);
        if (bake) {
            ART::GICaches r;
            ART::GIFilteringPositions indoor, outdoor;
            const std::vector<RED::Object*> none;
            // The clock is read right around the generator call, so setting up the world and
            // drawing are not counted.
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(assets().GenerateGeometryGICache(r.giCaches, r.giCachesBakedLights, r.aoCaches, r.groundAo,
                                                       r.groundBc, room, RED::LayerSet::ALL_LAYERS, indoor, outdoor,
                                                       none, none, none, none, none, false, RED::Color(0.3), 0.0,
                                                       100, 1, 32, 30, 1000, 10, 0.5, false, towardsSun, nullptr,
                                                       nullptr),
                      RED_OK);
            if (bakeSeconds) {
                *bakeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        }
        const std::vector<unsigned char> rgba = render(picture);
        savePicture(picture, name);
        // One test calls this function several times on the same world and earth, so each call has
        // to undo its own set-up: world, placed room and sun.
        EXPECT_EQ(world().Shutdown(), RED_OK);
        EXPECT_EQ(earth().RemoveGeometry(placed.instance), RED_OK);
        // Already in inverted form: a translation of -distance along Z puts the sun straight
        // overhead.
        EXPECT_EQ(earth().SetSunMatrix(RED::Matrix::Translation({0.0, 0.0, -earth().GetSunDistance()})), RED_OK);
        return meanLuminance(rgba, picture);
    }

    // The ray tracer's picture of the same room, sky and sun, with two diffuse bounces.
    double renderRay(RED::ITransformShape* room, const std::string& name) {
        const Picture picture = makePicture(width, height, RED::Color{skyColor.R, skyColor.G, skyColor.B, 1.0});
        auto* options = picture.viewpoint->As<RED::IOptions>();
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_PRIMARY, true, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_SHADOWS, 1, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI, true, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, 3, state()), RED_OK);
        EXPECT_EQ(options->SetOptionValue(RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, 2, state()), RED_OK);
        EXPECT_EQ(picture.list->SetSoftAntiAlias(3, state()), RED_OK);
        aim(picture, eye, target, halfAngle);
        auto* sky = make<RED::ILightShape>(RED::CID_LightShape);
        EXPECT_EQ(sky->As<RED::ISkyLightShape>()->SetSkyTexture(makeSkyImage(), true, RED::Vector3::XAXIS,
                                                                 RED::Vector3::ZAXIS, state()),
                  RED_OK);
        auto* sun = make<RED::ILightShape>(RED::CID_LightShape);
        // A directional light takes the direction the light travels, which is opposite to the one
        // towards the sun.
        EXPECT_EQ(sun->SetDirectionalLight(-towardsSun, RED::Color::WHITE, RED::Color::WHITE, state()), RED_OK);
        // The walls have to stop the sun, so that it reaches the floor only through the window.
        EXPECT_EQ(sun->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state()), RED_OK);
        RED::ITransformShape* root = makeTransform();
        // The room goes first and so becomes child 0, the index used to detach it at the end.
        for (RED::IShape* shape : {static_cast<RED::IShape*>(room), static_cast<RED::IShape*>(sky),
                                   static_cast<RED::IShape*>(sun)}) {
            EXPECT_EQ(root->AddChild(shape, RED_SHP_DAG_UPDATE, state()), RED_OK);
        }
        EXPECT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
        bool complete = false;
        // A call may return before the picture is finished, so it is repeated until complete is
        // set; the limit turns a render that never finishes into a failure instead of a hang.
        for (int calls = 0; !complete && calls < 10000; ++calls) {
            EXPECT_EQ(window().FrameTracing(complete, nullptr, 10000.0), RED_OK);
        }
        EXPECT_TRUE(complete);
        // Brings the rendered pixels into the image's local memory, which GetLocalPixels then
        // reads.
        EXPECT_EQ(picture.image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = picture.image->GetLocalPixels();
        // Copied, four bytes a pixel, because the picture's list is deleted before the brightness
        // is computed.
        const std::vector<unsigned char> rgba(pixels, pixels + std::size_t(width) * height * 4);
        savePicture(picture, name);
        EXPECT_EQ(RED::Factory::DeleteInstance(picture.list, state()), RED_OK);
        // Detaches the room from this root with its sky and sun lights, since the caller goes on
        // to place the same room in the world.
        EXPECT_EQ(root->RemoveChild(0, RED_SHP_DAG_UPDATE, state()), RED_OK);
        return meanLuminance(rgba, picture);
    }
};

TEST_F(SunlitRoom, BakedRoomMatchesTheRayTracerAndUnbakedIndoorSkyIsOccluded) {
    RED::ITransformShape* room = makeRoom(false);
    const double ray = renderRay(room, "room-ray");
    double bakeSeconds = 0.0;
    const double baked = renderArt(room, true, "room-art-baked", &bakeSeconds);
    const double unbaked = renderArt(room, false, "room-art-unbaked");
    const double open = renderArt(makeRoom(true), false, "room-art-open");
    // Kept in the test report even when the test passes, so that a slow drift towards the limits
    // can be seen.
    RecordProperty("ray_mean", std::to_string(ray));
    RecordProperty("art_baked_mean", std::to_string(baked));
    RecordProperty("art_unbaked_mean", std::to_string(unbaked));
    RecordProperty("art_open_mean", std::to_string(open));
    RecordProperty("bake_seconds", std::to_string(bakeSeconds));
    // The tolerance is relative to the ray tracer: with a ray mean of 100, the baked mean may lie
    // from 75 to 125.
    EXPECT_LE(std::abs(baked - ray), 0.25 * ray) << "Art (baked) " << baked << ", Ray " << ray;
    // Only the order is checked: without a bake, walls and ceiling must still make the picture
    // darker than the bare floor under the same sky and sun.
    EXPECT_LT(unbaked, open) << "unbaked room " << unbaked << ", open floor " << open;
}

} // namespace
} // namespace kittest
