// The converter class: its lifetime, the order of its callbacks, and how a conversion ends when
// the model cannot be opened or a callback throws.
#include "support/SketchUpTest.h"

#include <fstream>
#include <type_traits>

using namespace quorin::test;
using nlohmann::json;
using Events = std::vector<std::string>;

// Two converters sharing one private part would both delete it.
static_assert(!std::is_copy_constructible_v<skp2sln::SKP2SLN>);
static_assert(!std::is_copy_assignable_v<skp2sln::SKP2SLN>);

namespace {

// The events of one vertex of a face without texture: its position, then u, v in model units.
Events vertex(double x, double y, double z, double u, double v) {
    // The position event comes before the texture coordinate event, and the recorded lists are
    // compared element by element, so swapping the two strings would fail each expected walk built
    // from this helper.
    return {"addVertex(" + number(x) + "," + number(y) + "," + number(z) + ")",
            "addUV(" + number(u) + "," + number(v) + ")"};
}

// A face without material still gets a full material block, with the four colour components at 255
// and no opacity or texture event between begin and end.
const Events kDefaultMaterial{"beginMaterial(default)", "setMaterialColor(255,255,255,255)", "endMaterial()"};

// The unit triangle at height z, as the walk reports it without material when it is placed dx to
// the right: its texture coordinates come from its own (unplaced) points.
Events triangleAt(double dx, double z = 0.0) {
    // dx and z move the positions only: triangleAt(2) expects addVertex at (2,0,0), (3,0,0) and
    // (2,1,0), while the addUV events stay (0,0), (1,0) and (0,1). endLoop(false) closes the
    // outline and endLoop(true) follows the holes; with no holes the two are adjacent.
    return concat({{"beginDrawable()"},
                   kDefaultMaterial,
                   {"beginOuterLoop()"},
                   vertex(dx, 0, z, 0, 0),
                   vertex(dx + 1, 0, z, 1, 0),
                   vertex(dx, 1, z, 0, 1),
                   {"endLoop(false)", "endLoop(true)", "endDrawable()"}});
}

// The corners and their order must match triangleAt with dx 0, since the expected events are
// written out there by hand and not derived from this face.
json triangle(double z = 0.0) {
    return face({{0, 0, z}, {1, 0, z}, {0, 1, z}});
}

} // namespace

TEST(Converter, InitialisesTheApiForItsLifetime) {
    // The count is compared relative to its starting value, so the test does not depend on what
    // was initialised before it.
    const int before = SUStandInInitializeCount();
    {
        Recorder first;
        EXPECT_EQ(SUStandInInitializeCount(), before + 1);
        {
            // A second converter alive at the same time must add its own initialisation, and its
            // end must undo just that one: the count goes to before + 2 and back to before + 1
            // while the first is still in use.
            Recorder second;
            EXPECT_EQ(SUStandInInitializeCount(), before + 2);
        }
        EXPECT_EQ(SUStandInInitializeCount(), before + 1);
    }
    EXPECT_EQ(SUStandInInitializeCount(), before);
}

using ConverterGrammar = SketchUpTest;

TEST_F(ConverterGrammar, ReportsCallbacksInTheDocumentedOrder) {
    struct Case {
        const char* name;
        json entities;
        json definitions;
        Events walk; // the events between beginNode(Root,) and endNode(Root,)
    };
    // No two corners of the square, the holes and the opening coincide, so each position in the
    // recorded events tells which loop it came from. Holes are expected between endLoop(false) and
    // endLoop(true), openings after endLoop(true), and both kinds end with endInnerLoop().
    json holed = face({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    holed["inner"] = {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}};
    holed["openings"] = {{{7, 7, 0}, {8, 7, 0}, {8, 8, 0}}};
    const json noOuterLoop = json::object();
    const json unit = {{"name", "Unit"}, {"guid", "g-unit"}, {"entities", {{"faces", {triangle()}}}}};
    // The heights differ on purpose: 0 for Unit, 5 for Box and 9 for Outer. A triangle reported
    // under the wrong node then shows up by its z.
    const json box = {
        {"name", "Box"}, {"guid", "g-box"}, {"group", true}, {"entities", {{"faces", {triangle(5)}}}}};
    // Outer holds both a face and an instance of Unit, which checks that children come before own
    // faces below the root too: Unit's triangle at z 0 is expected before Outer's at z 9.
    const json outer = {{"name", "Outer"},
                        {"guid", "g-outer"},
                        {"entities", {{"faces", {triangle(9)}}, {"instances", {{{"definition", "Unit"}}}}}}};
    // An image is expected as a drawable without loop events: material first, then four corners
    // starting at the top left. Its texture coordinates run from 0 to 1 instead of in model units,
    // so the corner (2,1) of the 2 by 1 photo has (1,1). A component placed three times opens and
    // closes its node three times with the same name and guid.
    const Case cases[] = {
        {"nothing visible", json::object(), json::array(), {}},
        {"one face", {{"faces", {triangle()}}}, json::array(), triangleAt(0)},
        {"two holes and an opening",
         {{"faces", {holed}}},
         json::array(),
         concat({{"beginDrawable()"},     kDefaultMaterial,        {"beginOuterLoop()"},
                 vertex(0, 0, 0, 0, 0),   vertex(10, 0, 0, 10, 0), vertex(10, 10, 0, 10, 10),
                 vertex(0, 10, 0, 0, 10), {"endLoop(false)"},      vertex(1, 1, 0, 1, 1),
                 vertex(2, 1, 0, 2, 1),   vertex(2, 2, 0, 2, 2),   {"endInnerLoop()"},
                 vertex(5, 5, 0, 5, 5),   vertex(6, 5, 0, 6, 5),   vertex(6, 6, 0, 6, 6),
                 {"endInnerLoop()"},      {"endLoop(true)"},       vertex(7, 7, 0, 7, 7),
                 vertex(8, 7, 0, 8, 7),   vertex(8, 8, 0, 8, 8),   {"endInnerLoop()", "endDrawable()"}})},
        {"a face without outer loop",
         {{"faces", {noOuterLoop}}},
         json::array(),
         concat({{"beginDrawable()"}, kDefaultMaterial, {"endDrawable()"}})},
        {"a component placed three times",
         {{"instances",
           {{{"definition", "Unit"}},
            {{"definition", "Unit"}, {"translation", {2, 0, 0}}},
            {{"definition", "Unit"}, {"translation", {4, 0, 0}}}}}},
         {unit},
         concat({{"beginNode(Unit,g-unit)"},
                 triangleAt(0),
                 {"endNode(Unit,g-unit)", "beginNode(Unit,g-unit)"},
                 triangleAt(2),
                 {"endNode(Unit,g-unit)", "beginNode(Unit,g-unit)"},
                 triangleAt(4),
                 {"endNode(Unit,g-unit)"}})},
        // Faces and images of a node come after every child node, whatever the file's order.
        {"instances, then groups, then faces, then images",
         {{"images", {{{"name", "Photo"}, {"file", "photo.png"}, {"width", 2}, {"height", 1}}}},
          {"faces", {triangle()}},
          {"groups", {{{"definition", "Box"}}}},
          {"instances", {{{"definition", "Outer"}}}}},
         {unit, box, outer},
         concat({{"beginNode(Outer,g-outer)", "beginNode(Unit,g-unit)"},
                 triangleAt(0),
                 {"endNode(Unit,g-unit)"},
                 triangleAt(0, 9),
                 {"endNode(Outer,g-outer)", "beginNode(Box,g-box)"},
                 triangleAt(0, 5),
                 {"endNode(Box,g-box)"},
                 triangleAt(0),
                 {"beginDrawable()", "beginMaterial(Photo)", "setMaterialColor(255,255,255,255)",
                  "setMaterialTexture(photo-texture1.png)", "endMaterial()"},
                 vertex(0, 1, 0, 0, 1),
                 vertex(2, 1, 0, 1, 1),
                 vertex(2, 0, 0, 1, 0),
                 vertex(0, 0, 0, 0, 0),
                 {"endDrawable()"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so the events of the previous case must go before
        // the next conversion adds its own.
        recorder.clear();
        json model = emptyModel();
        model["entities"] = c.entities;
        model["definitions"] = c.definitions;
        EXPECT_TRUE(convert(model));
        // The root node has an empty guid, and the heliodon and view events come after it is
        // closed, not inside it.
        EXPECT_EQ(recorder.events,
                  concat({{"beginNode(Root,)"}, c.walk, {"endNode(Root,)"}, defaultHeliodonAndView()}));
    }
}

// A receiver that takes only the geometry: the view and heliodon hooks keep their empty bodies.
class GeometryOnly : public skp2sln::SKP2SLN {
public:
    // One counter for all overridden hooks: the test checks how many callbacks arrive, not their
    // order, which the recorder tests cover.
    int events = 0;

protected:
    void beginNode(const std::string&, const std::string&) override { ++events; }
    void endNode(const std::string&, const std::string&) override { ++events; }
    void beginDrawable() override { ++events; }
    void beginOuterLoop() override { ++events; }
    void endLoop(bool) override { ++events; }
    void endInnerLoop() override { ++events; }
    void addVertex(const SUPoint3D&) override { ++events; }
    void addUV(const std::array<double, 2>&) override { ++events; }
    void beginMaterial(const std::string&) override { ++events; }
    void setMaterialColor(const SUColor&) override { ++events; }
    void setMaterialOpacity(double) override { ++events; }
    void setMaterialTexture(const std::filesystem::path&) override { ++events; }
    void endMaterial() override { ++events; }
    void endDrawable() override { ++events; }
};

TEST_F(ConverterGrammar, ReceiverWithoutViewHooksStillConverts) {
    json model = emptyModel();
    model["entities"] = {{"faces", {triangle()}}};
    // The scene and the latitude give the converter a view and a heliodon to report, so the hooks
    // that this receiver leaves alone have something to be called for.
    model["scenes"] = {{{"name", "Front"}}};
    model["shadow"] = {{"Latitude", 45.0}};
    const auto path = writeModel(dir.path(), "plain.skp", model);
    GeometryOnly receiver;
    EXPECT_TRUE(receiver.convertFile(path, false));
    // Root, one drawable: 2 + (begin, 3 material, outer loop, 6 vertex events, 2 loop ends, end).
    EXPECT_EQ(receiver.events, 16);
}

TEST_F(ConverterGrammar, ModelThatCannotBeOpenedReportsTheApiErrorWithoutCallbacks) {
    struct Case {
        const char* name;
        std::string content; // empty: no file at all
        SUResult expected;
    };
    // The second content is built with an explicit length because it contains zero bytes; from the
    // pointer alone the string would stop at the first of them. The expected results separate
    // three failures: no readable file, a file whose content is not a valid model, and a version
    // that is too new.
    const Case cases[] = {
        {"missing file", "", SU_ERROR_SERIALIZATION},
        {"a real SketchUp file",
         std::string("\xff\xfe\xff\x0eS\0k\0e\0t\0c\0h\0U\0p\0 \0M\0o\0d\0e\0l\0", 32),
         SU_ERROR_MODEL_INVALID},
        {"not a model", R"({"format": "something else", "version": 1})", SU_ERROR_MODEL_INVALID},
        {"a newer format", R"({"format": "sketchup-standin", "version": 99})", SU_ERROR_MODEL_VERSION},
        {"an unknown material",
         R"({"format": "sketchup-standin", "version": 1, "entities": {"faces": [{"material": "Nope"}]}})",
         SU_ERROR_MODEL_INVALID},
        {"a definition placing itself",
         R"({"format": "sketchup-standin", "version": 1, "definitions": [{"name": "Loop",
            "entities": {"instances": [{"definition": "Loop"}]}}]})",
         SU_ERROR_MODEL_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        const auto path = dir.path() / "broken.skp";
        // All cases use the same path, so a file left by an earlier case has to go, or an empty
        // content would not mean a missing file if the cases were reordered. Removing a file that
        // does not exist is not an error.
        std::filesystem::remove(path);
        if (!c.content.empty()) {
            // Binary mode keeps the bytes as given on platforms that translate line ends. The
            // stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the converter opens the file.
            std::ofstream(path, std::ios::binary) << c.content;
        }
        EXPECT_FALSE(recorder.convertFile(path, false));
        EXPECT_EQ(recorder.lastApiError(), c.expected) << SUStandInResultName(recorder.lastApiError());
        EXPECT_TRUE(recorder.events.empty());
        // The path without its extension must not exist either: a conversion that fails on opening
        // leaves no folder behind.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "broken"));
    }
}

TEST_F(ConverterGrammar, PathWithoutFolderOrFileNameIsRefusedWithoutCallbacks) {
    // The first path has a file name but no folder, the second has neither. The API error stays
    // SU_ERROR_NONE, unlike for a missing file in an existing folder, which gives
    // SU_ERROR_SERIALIZATION; a caller cannot tell success from failure by lastApiError() alone.
    for (const char* path : {"house.skp", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(recorder.convertFile(path, false));
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(recorder.lastApiError(), SU_ERROR_NONE);
    }
}

TEST_F(ConverterGrammar, InjectedOpenFailureComesBackAsTheApiError) {
    // The model itself is valid, so the result can only come from the injected failure, and it
    // must reach lastApiError() unchanged.
    SUStandInFailCall("SUModelCreateFromFile", SU_ERROR_GENERIC);
    EXPECT_FALSE(convert(emptyModel()));
    EXPECT_EQ(recorder.lastApiError(), SU_ERROR_GENERIC);
    EXPECT_TRUE(recorder.events.empty());
    // The next conversion that opens its model clears the error.
    SUStandInClearFailures();
    EXPECT_TRUE(convert(emptyModel()));
    EXPECT_EQ(recorder.lastApiError(), SU_ERROR_NONE);
}

TEST_F(ConverterGrammar, UnreadableEntitiesReportOnlyTheHeliodonAndViews) {
    json model = emptyModel();
    model["entities"] = {{"faces", {triangle()}}};
    // The failure is stored in the model, so opening succeeds and the error appears when the
    // entities are read. The conversion then returns false, yet it goes on to the heliodon and the
    // views; not even the root node is begun.
    model["fail"] = {{"SUModelGetEntities", "SU_ERROR_NO_DATA"}};
    EXPECT_FALSE(convert(model));
    EXPECT_EQ(recorder.lastApiError(), SU_ERROR_NO_DATA);
    EXPECT_EQ(recorder.events, defaultHeliodonAndView());
    EXPECT_FALSE(std::filesystem::exists(textureDir()));
}

TEST_F(ConverterGrammar, ExceptionFromACallbackEndsTheConversionAndTheConverterStaysUsable) {
    json model = emptyModel();
    model["layers"] = {{{"name", "Shown"}}};
    model["definitions"] = {{{"name", "Unit"}, {"guid", "g"}, {"entities", {{"faces", {triangle()}}}}}};
    // Children are walked before faces, so the first beginDrawable and the first addUV both happen
    // inside the Unit node. Throwing there leaves Unit and Root open, which is the state the last
    // conversion of this test must not inherit.
    model["entities"] = {{"instances", {{{"definition", "Unit"}, {"layer", "Shown"}}}},
                         {"faces", {triangle()}}};

    struct Case {
        const char* event;
        bool unknown;
        const char* printed;
    };
    // The first two cases throw during the walk, the third in the heliodon, after the root node
    // has been closed. The second throws something that carries no message, so the printed line
    // has none.
    for (const Case& c : {Case{"beginDrawable", false, "Exception occurs 'thrown by beginDrawable'\n"},
                          Case{"addUV", true, "Unknown exception occurs\n"},
                          Case{"setTime", false, "Exception occurs 'thrown by setTime'\n"}}) {
        SCOPED_TRACE(c.event);
        recorder.clear();
        recorder.throwAt = c.event;
        recorder.throwUnknown = c.unknown;
        // The captured text is compared whole, so the conversion may print nothing besides this
        // one line.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(convert(model));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // This has to be an ASSERT, because calling back() on an empty list in the next check
        // would be undefined.
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.names().back(), c.event) << "no event after the one that threw";
        EXPECT_EQ(SUStandInLiveObjectCount(), 0u) << "the model and the writer are released";
    }
    // Thrown inside the instance: the next conversion walks as if nothing had happened.
    recorder.throwAt.clear();
    // The events of the setTime case are still recorded at this point and would come before the
    // new ones in the comparison below.
    recorder.clear();
    EXPECT_TRUE(convert(model));
    EXPECT_EQ(recorder.events, concat({{"beginNode(Root,)", "beginNode(Unit,g)"},
                                       triangleAt(0),
                                       {"endNode(Unit,g)"},
                                       triangleAt(0),
                                       {"endNode(Root,)"},
                                       defaultHeliodonAndView()}));
}

using HeliodonAndViews = SketchUpTest;

TEST_F(HeliodonAndViews, ReportsTheShadowSettingsAndTheCamerasOfScenes) {
    const json front = {{"eye", {100, 0, 0}}, {"target", {0, 0, 0}}, {"up", {0, 0, 1}}, {"fov", 35}};
    // With perspective off, the camera is expected to report its height through
    // setOrthographicFrustumHeight and no field of view.
    const json plan = {{"eye", {0, 0, 500}},
                       {"target", {0, 0, 0}},
                       {"up", {0, 1, 0}},
                       {"perspective", false},
                       {"height", 240}};
    // The model's camera is reported as view 0 under the name SketchUp when no scene uses a
    // camera. The cases set no up vector for it, so (0,0,1) is the default.
    const Events modelCamera{"beginView(SketchUp,0)", "setCamera(1,2,3|4,5,6|0,0,1)",
                             "setPerspectiveFrustumFOV(50)", "endView(SketchUp,0)"};
    struct Case {
        const char* name;
        json scenes;
        json shadow;
        Events expected;
    };
    const Events noShadow{"beginHeliodon(SketchUp)", "setLocation(0,0,0)", "setTime(0)",
                          "endHeliodon(SketchUp)"};
    // The number of a view counts reported views, not scenes: Plan is the third scene but gets 1,
    // because Styles has no camera. A scene whose camera cannot be read still prevents the
    // fallback to the model's camera, so no view is reported. A shadow value must have the exact
    // type: the integer 7 as longitude and the plain number 12.5 as time both read as 0, while the
    // north angle beside them is kept.
    const Case cases[] = {
        {"no scenes: the model's camera", json::array(), json(), concat({noShadow, modelCamera})},
        {"scenes without cameras: the model's camera",
         {{{"name", "A"}, {"useCamera", false}}, {{"name", "B"}, {"useCamera", false}}},
         json(),
         concat({noShadow, modelCamera})},
        {"two of three scenes with cameras, in scene order",
         {{{"name", "Front"}, {"camera", front}},
          {{"name", "Styles"}, {"useCamera", false}},
          {{"name", "Plan"}, {"camera", plan}}},
         json(),
         concat({noShadow,
                 {"beginView(Front,0)", "setCamera(100,0,0|0,0,0|0,0,1)", "setPerspectiveFrustumFOV(35)",
                  "endView(Front,0)", "beginView(Plan,1)", "setCamera(0,0,500|0,0,0|0,1,0)",
                  "setOrthographicFrustumHeight(240)", "endView(Plan,1)"}})},
        {"a scene whose camera cannot be read: no view at all",
         {{{"name", "Broken"}, {"fail", {{"SUSceneGetCamera", "SU_ERROR_GENERIC"}}}}},
         json(),
         noShadow},
        {"shadow settings",
         json::array(),
         {{"Latitude", 46.5},
          {"Longitude", 6.625},
          {"NorthAngle", 12.0},
          {"ShadowTime", {{"time", 1700000000}}}},
         concat({{"beginHeliodon(SketchUp)", "setLocation(46.5,6.625,12)", "setTime(1700000000)",
                  "endHeliodon(SketchUp)"},
                 modelCamera})},
        {"shadow values of another type read as 0",
         json::array(),
         {{"Latitude", "north"}, {"Longitude", {{"int", 7}}}, {"NorthAngle", 3.0}, {"ShadowTime", 12.5}},
         concat({{"beginHeliodon(SketchUp)", "setLocation(0,0,3)", "setTime(0)", "endHeliodon(SketchUp)"},
                 modelCamera})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        json model = emptyModel();
        model["camera"] = {{"eye", {1, 2, 3}}, {"target", {4, 5, 6}}, {"fov", 50}};
        model["scenes"] = c.scenes;
        // A null shadow leaves the settings of emptyModel() as they are instead of overwriting
        // them with null.
        if (!c.shadow.is_null()) {
            model["shadow"] = c.shadow;
        }
        EXPECT_TRUE(convert(model));
        // The models have no entities, so the root node is empty and any difference lies in the
        // heliodon or the views.
        EXPECT_EQ(recorder.events, concat({{"beginNode(Root,)", "endNode(Root,)"}, c.expected}));
    }
}

TEST_F(HeliodonAndViews, UnreadableValuesNeverFailTheConversion) {
    struct Case {
        const char* name;
        const char* call;
        Events expected;
    };
    // A camera whose projection cannot be read drops its whole view, without even a beginView,
    // while latitude 10 and time 5 still arrive. When the shadow information or the typed values
    // fail, the heliodon is still reported, with its default values, and the view is not affected.
    const Case cases[] = {
        {"camera projection",
         "SUCameraGetPerspective",
         {"beginHeliodon(SketchUp)", "setLocation(10,0,0)", "setTime(5)", "endHeliodon(SketchUp)"}},
        {"shadow information", "SUModelGetShadowInfo", defaultHeliodonAndView()},
        {"typed values", "SUTypedValueCreate", defaultHeliodonAndView()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        // Failures of the previous case are cleared first, so that a single call fails in each
        // round.
        SUStandInClearFailures();
        SUStandInFailCall(c.call, SU_ERROR_GENERIC);
        json model = emptyModel();
        // Both values differ from 0, so a setting that was read can be told from one that fell
        // back to its default.
        model["shadow"] = {{"Latitude", 10.0}, {"ShadowTime", {{"time", 5}}}};
        // Unlike unreadable entities, which make the conversion return false, these failures only
        // change what is reported.
        EXPECT_TRUE(convert(model));
        EXPECT_EQ(recorder.events, concat({{"beginNode(Root,)", "endNode(Root,)"}, c.expected}));
    }
}
