// The set-up of a ray-traced picture on a kit window: the options, frustum and tone mapping that
// reach the viewpoint, the sky and sun it is lit by, the render list it is traced into, and
// tracing it to completion.

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/RenderEngineImpl.h"
#include "render/zavovi/RaySetup.h"
#include "render/zavovi/REDsdk.h"

#include "foundation/task/TaskList.h"

#include "RED/ReadBack.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace quorin::dawn::zavovi {
namespace {

// Picks the GetOptionValue overload: expectOption declares a local of the matching C++ type and
// passes it in, so the kind decides which getter runs.
enum class Kind { Bool, Int, Double };

struct OptionCase {
    RED::OPTIONS option;
    Kind kind;
    // Holds the expected value of all three kinds. A Bool is false at 0.0 and true otherwise; an
    // Int is cast back before comparing, which is exact for the small whole numbers in the tables.
    double value;
};

// Reads an option back with the getter of its kind and compares it with the expected value.
void expectOption(RED::IOptions* options, const OptionCase& c) {
    // The cases run in a loop, so the trace adds the option's number to a failure message; without
    // it the message would not tell which row failed.
    SCOPED_TRACE(static_cast<int>(c.option));
    switch (c.kind) {
    case Kind::Bool: {
        // Starts as the opposite of the expected value, so a getter that returns RED_OK without
        // writing is caught. For an expected 1.0 the local starts false.
        bool value = c.value == 0.0;
        // ASSERT leaves only this helper, so after a failed read the caller's loop still goes on
        // to the next option.
        ASSERT_EQ(options->GetOptionValue(c.option, value), RED_OK);
        EXPECT_EQ(value, c.value != 0.0);
        break;
    }
    case Kind::Int: {
        // No table expects -1, here or as a Double below, so a local that was never written cannot
        // pass as a match.
        int value = -1;
        ASSERT_EQ(options->GetOptionValue(c.option, value), RED_OK);
        EXPECT_EQ(value, static_cast<int>(c.value));
        break;
    }
    case Kind::Double: {
        double value = -1.0;
        ASSERT_EQ(options->GetOptionValue(c.option, value), RED_OK);
        EXPECT_DOUBLE_EQ(value, c.value);
        break;
    }
    }
}

class RaySetup : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. That is why TearDown has
    // to cope with a list and a viewpoint that were never made.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        ASSERT_TRUE(engine.initialize());
        ASSERT_NE(engine.kitWindow(), nullptr);
        viewpoint = REDFactory::create<RED::IViewpoint>(RED::CID_Viewpoint);
        ASSERT_TRUE(viewpoint);
    }
    // The order matters: deleting the list needs the engine's window, and the list refers to the
    // viewpoint. So the list goes first, then the viewpoint, and the engine is released last.
    void TearDown() override {
        if (list != nullptr) {
            EXPECT_TRUE(deleteVRL(engine.kitWindow(), list));
        }
        viewpoint.reset();
        engine.release();
    }

    // The engine is built from the scene's document and the task list, so both are declared before
    // it; they are then also destroyed after it.
    test::ManagerScene scene;
    foundation::TaskList tasks;
    RenderEngineImpl engine{scene.document, tasks};
    KitPtr<RED::IViewpoint> viewpoint;
    // A raw pointer that TearDown deletes. A test that makes a render list stores it here and does
    // not delete it itself; null means there is nothing to delete.
    RED::IViewpointRenderList* list = nullptr;
};

TEST_F(RaySetup, TheViewpointGetsItsFrustumMatrixAndTracingOptions) {
    // Options a default viewpoint holds otherwise, so that each check shows the set-up's value.
    auto* options = viewpoint->As<RED::IOptions>();
    const RED::State state = ResourceManager::state();
    ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_TONE_MAPPING_IGNORE_BACKGROUND, true, state), RED_OK);
    ASSERT_EQ(options->SetOptionValue(RED::OPTIONS_SHADOW_MAP_DEPTH, 3, state), RED_OK);

    const RED::Matrix matrix = RED::Matrix::Translation({1.0, 2.0, 3.0});
    setupRayViewpoint(viewpoint.get(), 1920, 1080, 60.0, matrix);

    RED::ViewpointInfo info;
    ASSERT_EQ(RED::GetViewpointInfo(viewpoint.get(), info), RED_OK);
    EXPECT_TRUE(info.perspective);
    // The angle of 60 degrees arrives as a half angle in radians: 30 degrees is
    // 0.5235987755982988. The ratio is height over width, 1080 / 1920 = 0.5625, not the reverse.
    EXPECT_DOUBLE_EQ(info.halfAngle, 0.5235987755982988);
    EXPECT_DOUBLE_EQ(info.ratio, 0.5625);
    EXPECT_EQ(viewpoint->GetViewingMatrix(), matrix);

    const OptionCase cases[] = {
        {RED::OPTIONS_TONE_MAPPING_IGNORE_BACKGROUND, Kind::Bool, 0.0},
        {RED::OPTIONS_RAY_PRIMARY, Kind::Bool, 1.0},
        {RED::OPTIONS_RAY_TRANSPARENCY, Kind::Int, 16},
        {RED::OPTIONS_RAY_REFRACTIONS, Kind::Int, 16},
        {RED::OPTIONS_RAY_REFLECTIONS, Kind::Int, 6},
        {RED::OPTIONS_RAY_SHADOWS, Kind::Int, 17},
        {RED::OPTIONS_RAY_CUTOFF, Kind::Double, 1e-4},
        {RED::OPTIONS_RAY_USE_EMBREE, Kind::Bool, 1.0},
        {RED::OPTIONS_RAY_FORCE_EMBREE, Kind::Bool, 1.0},
        {RED::OPTIONS_LIGHT_CUTOFF, Kind::Double, 0.005},
        {RED::OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS, Kind::Bool, 1.0},
        {RED::OPTIONS_RAY_ENABLE_AREA_SAMPLING, Kind::Bool, 1.0},
        {RED::OPTIONS_RAY_LIGHTS_SAMPLING_RATE, Kind::Int, 12},
        {RED::OPTIONS_RAY_GLOSSY_SAMPLING_RATE, Kind::Int, 8},
        {RED::OPTIONS_SHADOW_MAP_DEPTH, Kind::Int, 0},
    };
    for (const OptionCase& c : cases) {
        expectOption(options, c);
    }
}

TEST_F(RaySetup, GlobalIlluminationOptionsReachTheObject) {
    setupRayGlobalIllumination(viewpoint.get());
    // The last two options have similar names but different kinds: the one for glossiness is read
    // as a Double, the one for lighting as a Bool.
    const OptionCase cases[] = {
        {RED::OPTIONS_RAY_GI, Kind::Bool, 1.0},
        {RED::OPTIONS_RAY_GI_ERROR, Kind::Double, 0.02},
        {RED::OPTIONS_RAY_GI_ESTIMATOR_SAMPLING_RATE, Kind::Int, 1000},
        {RED::OPTIONS_RAY_GI_ESTIMATOR_INTERP_SAMPLES_COUNT, Kind::Int, 10},
        {RED::OPTIONS_RAY_GI_CACHE_PASSES_COUNT, Kind::Int, 4},
        {RED::OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE, Kind::Int, 25},
        {RED::OPTIONS_RAY_GI_CACHE_INTERP_SAMPLES_COUNT, Kind::Int, 30},
        {RED::OPTIONS_RAY_GI_CACHE_TOLERANCE_DISTANCE, Kind::Double, 0.6},
        {RED::OPTIONS_RAY_GI_CACHE_TOLERANCE_NORMAL, Kind::Double, 0.2},
        {RED::OPTIONS_RAY_GI_CACHE_PRECISE, Kind::Bool, 0.0},
        {RED::OPTIONS_RAY_GI_FOR_GLOSSINESS, Kind::Double, 1.0},
        {RED::OPTIONS_RAY_GI_FOR_LIGHTING, Kind::Bool, 1.0},
    };
    auto* options = viewpoint->As<RED::IOptions>();
    for (const OptionCase& c : cases) {
        expectOption(options, c);
    }
}

TEST_F(RaySetup, AnObjectWithoutOptionsIsLoggedAndLeftAlone) {
    KitPtr<RED::ITransformShape> transform = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    ASSERT_TRUE(transform);
    test::LogCapture log;
    setupRayGlobalIllumination(transform.get());
    setupRayGlobalIllumination(nullptr);
    // One message for the transform, which has no options interface, and one for the null object.
    // The search text is the checked expression itself, so rewording that expression in the set-up
    // breaks this count.
    EXPECT_EQ(log.count("object->As<RED::IOptions>()"), 2) << log.text();
}

TEST_F(RaySetup, ToneMappingFixesTheLuminanceAndDropsTheCurve) {
    RED::PostProcess& pp = viewpoint->GetPostProcessSettings();
    // Both are switched on first, so that finding them off afterwards can only be the work of
    // applyToneMapping.
    pp.SetDynamicLuminance(true);
    pp.SetCurveEnabled(true);
    ToneMapping tm;
    tm.average = 2.5f;
    tm.max = 12.0f;
    tm.tmo = RED::TMO_REINHARD_WHITE;
    tm.exposure = 1.5f;
    tm.gamma = 2.2f;
    applyToneMapping(viewpoint.get(), tm);
    EXPECT_FALSE(pp.IsDynamicLuminance());
    EXPECT_FALSE(pp.IsCurveEnabled());
    EXPECT_FLOAT_EQ(pp.GetAverageLuminance(), 2.5f);
    EXPECT_FLOAT_EQ(pp.GetWhiteLuminance(), 12.0f);
    EXPECT_EQ(pp.GetToneMapping(), RED::TMO_REINHARD_WHITE);
    EXPECT_DOUBLE_EQ(pp.GetExposure(), 1.5);
    // The settings start as floats. 1.5f is exact as a double, but 2.2f widens to about
    // 2.20000005, which is too far from 2.2 for EXPECT_DOUBLE_EQ, hence the tolerance.
    EXPECT_NEAR(pp.GetGamma(), 2.2, 1e-6);
}

TEST_F(RaySetup, TheRenderListClearsToMagentaAndHoldsTheViewpointAlone) {
    list = setupViewpointRenderList(engine.kitWindow(), viewpoint.get());
    ASSERT_NE(list, nullptr);
    int width = 0;
    int height = 0;
    ASSERT_EQ(list->GetSize(width, height), RED_OK);
    // The size a new list starts with; a caller wanting another one sets it afterwards, as the
    // tracing test does.
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(list->GetClearColor(), RED::Color::MAGENTA);
    EXPECT_EQ(list->GetSoftAntiAlias(), 3);
    int count = 0;
    ASSERT_EQ(list->GetViewpointsCount(count), RED_OK);
    ASSERT_EQ(count, 1);
    RED::Object* shown = nullptr;
    ASSERT_EQ(list->GetViewpoint(shown, 0), RED_OK);
    // The list hands back a RED::Object pointer, so the viewpoint is converted to that type before
    // the addresses are compared.
    EXPECT_EQ(shown, viewpoint->As<RED::Object>());
}

TEST_F(RaySetup, TheSkyAndItsSunLightTheViewpointAndATracedPictureCompletes) {
    list = setupViewpointRenderList(engine.kitWindow(), viewpoint.get());
    ASSERT_NE(list, nullptr);
    // Cuts the picture from 100 x 100 to 8 x 8, so 64 pixels are traced instead of 10,000. The
    // viewpoint gets the same size below, which keeps its ratio in step with the list.
    ASSERT_EQ(list->SetSize(8, 8, ResourceManager::state()), RED_OK);
    setupRayViewpoint(viewpoint.get(), 8, 8, 60.0, RED::Matrix::IDENTITY);
    // Already of unit length: 0.36 + 0.64 = 1.
    const RED::Vector3 sunDirection{0.0, 0.6, 0.8};
    test::LogCapture log;
    setupSkyAndSun(list, viewpoint.get(), sunDirection);
    EXPECT_EQ(log.count("REDsdk verification failed"), 0) << log.text();

    int shapes = 0;
    ASSERT_EQ(viewpoint->GetShapesCount(shapes), RED_OK);
    EXPECT_EQ(shapes, 2) << "the sky and its sun";

    // Tracing the picture ends: each step either completes it or leaves it for the next. The
    // step also draws the window's real-time lists, for which the OpenGL driver compiles shaders
    // into code it keeps until the process ends (blocks lacking any module to suppress by).
    int steps = 0;
    bool complete = false;
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer ignores what is allocated between this call and its partner below. The two
    // must stay paired, so nothing in the loop may leave the test early, an ASSERT included.
    __lsan_disable();
#endif
    // The limit turns a trace that never completes into a failed expectation instead of a hang.
    while (!complete && steps < 100) {
        complete = traceFrame(engine.kitWindow());
        ++steps;
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    EXPECT_TRUE(complete);
}

TEST_F(RaySetup, MissingObjectsAreLoggedAndNothingIsMade) {
    test::LogCapture log;
    EXPECT_FALSE(traceFrame(nullptr));
    EXPECT_EQ(setupViewpointRenderList(nullptr, viewpoint.get()), nullptr);
    EXPECT_EQ(setupViewpointRenderList(engine.kitWindow(), nullptr), nullptr);
    setupRayViewpoint(nullptr, 10, 10, 60.0, RED::Matrix::IDENTITY);
    applyToneMapping(nullptr, ToneMapping{});
    // The viewpoint is valid and only the list is missing, so the shape count below shows that no
    // sky or sun was added to it before the list was checked.
    setupSkyAndSun(nullptr, viewpoint.get(), RED::Vector3::ZAXIS);
    int shapes = -1;
    ASSERT_EQ(viewpoint->GetShapesCount(shapes), RED_OK);
    EXPECT_EQ(shapes, 0);
    // The two calls to setupViewpointRenderList each leave out a different argument, so both
    // halves of this condition are tried.
    EXPECT_EQ(log.count("window && viewpoint"), 2) << log.text();
}

} // namespace
} // namespace quorin::dawn::zavovi
