// The model walk: placements in model space, materials, visibility, failures of single
// elements, texture coordinates and images.
#include "support/SketchUpTest.h"

#include <algorithm>

using namespace quorin::test;
using nlohmann::json;
using Events = std::vector<std::string>;

namespace {

// Right triangle with unit legs at height z. Its first corner lies over the origin, so tests can
// count faces by the event addVertex(0,0,0), and a distinct z tells which of several faces was
// reported.
json walkTriangle(double z = 0.0) {
    return face({{0, 0, z}, {1, 0, z}, {0, 1, z}});
}

json withMaterial(json element, const char* material) {
    element["material"] = material;
    return element;
}

// The events of one kind (by name), in order.
Events only(const Recorder& recorder, std::initializer_list<const char*> kinds) {
    Events kept;
    for (const std::string& event : recorder.events) {
        for (const char* kind : kinds) {
            // rfind from position 0 matches only at the start of the event. The added parenthesis
            // ends the name, so a kind does not also match a longer event name that begins with
            // it.
            if (event.rfind(std::string(kind) + "(", 0) == 0) {
                kept.push_back(event);
            }
        }
    }
    return kept;
}

// The material group of each drawable: the events from beginMaterial to endMaterial.
std::vector<Events> materialGroups(const Recorder& recorder) {
    std::vector<Events> groups;
    for (const std::string& event : recorder.events) {
        if (event.rfind("beginMaterial(", 0) == 0) {
            groups.emplace_back();
        }
        // An event joins the last group until that group holds endMaterial(). What comes before
        // the first beginMaterial or between two groups is dropped. The emptiness checks must come
        // first, because back() on an empty vector is undefined.
        if (!groups.empty() && (groups.back().empty() || groups.back().back() != "endMaterial()")) {
            groups.back().push_back(event);
        }
    }
    return groups;
}

json materials() {
    return {{{"name", "Red"}, {"color", {255, 0, 0}}},
            {{"name", "Glass"}, {"color", {10, 20, 30, 40}}, {"useOpacity", true}, {"opacity", 0.25}},
            {{"name", "Bricks"},
             {"type", "textured"},
             {"texture", {{"file", "bricks.jpg"}, {"width", 2}, {"height", 2}}}},
            {{"name", "Tinted"},
             {"type", "colorized"},
             {"color", {1, 2, 3}},
             {"texture", {{"file", "tint.png"}}},
             {"useOpacity", true},
             {"opacity", 0.5}}};
}

} // namespace

using ModelWalk = SketchUpTest;

TEST_F(ModelWalk, PlacesVerticesInModelSpaceThroughNestedTransforms) {
    json model = emptyModel();
    // Inner is turned a quarter round z and moved by (10, 0, 0) inside Outer, which is moved up 100.
    const json quarterTurnAndMove = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // The matrix lists the images of the axes first and the move in elements 12 to 14: x goes to
    // y, and y to minus x. So (1,1,0) turns to (-1,1,0), moves to (9,1,0) inside Outer, and ends
    // at (9,1,100).
    model["definitions"] = {
        {{"name", "Inner"}, {"entities", {{"faces", {face({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}})}}}}},
        {{"name", "Outer"},
         {"entities", {{"instances", {{{"definition", "Inner"}, {"transform", quarterTurnAndMove}}}}}}}};
    model["entities"] = {{"instances", {{{"definition", "Outer"}, {"translation", {0, 0, 100}}}}}};
    EXPECT_TRUE(convert(model));
    EXPECT_EQ(only(recorder, {"addVertex"}),
              (Events{"addVertex(10,1,100)", "addVertex(10,2,100)", "addVertex(9,1,100)"}));
}

TEST_F(ModelWalk, ReportsTheMaterialOfEachDrawable) {
    struct Case {
        const char* name;
        json entities;
        Events group;
    };
    // This definition has no material of its own, so what the two inherited cases report must come
    // from the instance or group that places it.
    const json redUnit = {{"name", "Unit"}, {"entities", {{"faces", {walkTriangle()}}}}};
    // A missing alpha is reported as 255, and an explicit alpha of 40 stays next to the opacity of
    // 0.25 without being combined with it. Tinted has the colour (1,2,3), yet its texture takes
    // the place of setMaterialColor. Texture files take the image's stem, a numbered suffix and
    // the old extension: tint.png becomes tint-texture1.png.
    const Case cases[] = {
        {"coloured",
         {{"faces", {withMaterial(walkTriangle(), "Red")}}},
         {"beginMaterial(Red)", "setMaterialColor(255,0,0,255)", "endMaterial()"}},
        {"with opacity",
         {{"faces", {withMaterial(walkTriangle(), "Glass")}}},
         {"beginMaterial(Glass)", "setMaterialColor(10,20,30,40)", "setMaterialOpacity(0.25)",
          "endMaterial()"}},
        {"textured: the texture and no colour",
         {{"faces", {withMaterial(walkTriangle(), "Bricks")}}},
         {"beginMaterial(Bricks)", "setMaterialTexture(bricks-texture1.jpg)", "endMaterial()"}},
        {"colourised texture",
         {{"faces", {withMaterial(walkTriangle(), "Tinted")}}},
         {"beginMaterial(Tinted)", "setMaterialTexture(tint-texture1.png)", "setMaterialOpacity(0.5)",
          "endMaterial()"}},
        {"none at the top level",
         {{"faces", {walkTriangle()}}},
         {"beginMaterial(default)", "setMaterialColor(255,255,255,255)", "endMaterial()"}},
        {"inherited from the instance",
         {{"instances", {withMaterial({{"definition", "Unit"}}, "Red")}}},
         {"beginMaterial(Red)", "setMaterialColor(255,0,0,255)", "endMaterial()"}},
        {"inherited from a textured group",
         {{"groups", {withMaterial({{"definition", "Unit"}}, "Bricks")}}},
         {"beginMaterial(Bricks)", "setMaterialTexture(bricks-texture1.jpg)", "endMaterial()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        json model = emptyModel();
        model["materials"] = materials();
        model["definitions"] = {redUnit};
        model["entities"] = c.entities;
        EXPECT_TRUE(convert(model));
        EXPECT_EQ(materialGroups(recorder), std::vector<Events>{c.group});
    }
}

TEST_F(ModelWalk, FaceOwnMaterialWinsOverTheEnclosingOne) {
    json model = emptyModel();
    model["materials"] = materials();
    model["definitions"] = {
        {{"name", "Unit"},
         {"entities", {{"faces", {withMaterial(walkTriangle(), "Glass"), walkTriangle(1)}}}}}};
    // The face beside the instance must not see its Red, which applies inside the instance and
    // ends with it. It is expected last because the walk reports placed instances before the faces
    // of the same entities.
    model["entities"] = {{"instances", {withMaterial({{"definition", "Unit"}}, "Red")}},
                         {"faces", {walkTriangle(2)}}};
    EXPECT_TRUE(convert(model));
    EXPECT_EQ(only(recorder, {"beginMaterial"}),
              (Events{"beginMaterial(Glass)", "beginMaterial(Red)", "beginMaterial(default)"}));
}

TEST_F(ModelWalk, LeavesOutHiddenElementsAndElementsOnHiddenLayers) {
    struct Case {
        const char* name;
        json entities;
        // What is expected between the beginNode and endNode of Root, which the comparison adds;
        // empty when the element is left out with its whole content.
        Events nodesAndVertices;
    };
    const Case cases[] = {
        {"hidden instance", {{"instances", {{{"definition", "Unit"}, {"hidden", true}}}}}, {}},
        {"instance on a hidden layer", {{"instances", {{{"definition", "Unit"}, {"layer", "Off"}}}}}, {}},
        {"hidden face", {{"faces", {{{"outer", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"hidden", true}}}}}, {}},
        {"hidden image", {{"images", {{{"file", "a.png"}, {"hidden", true}}}}}, {}},
        // Layer0 is switched off: a face on it follows its group's visible layer...
        {"Layer0 face in a group on a visible layer",
         {{"groups", {{{"definition", "Unit"}, {"layer", "On"}}}}},
         {"beginNode(Unit,u)", "addVertex(0,0,0)", "addVertex(1,0,0)", "addVertex(0,1,0)",
          "endNode(Unit,u)"}},
        // ...but at the top level, Layer0 itself governs.
        {"Layer0 face at the top level", {{"faces", {walkTriangle()}}}, {}},
        {"Layer0 group at the top level", {{"groups", {{{"definition", "Unit"}}}}}, {}},
        {"layer whose visibility cannot be read counts as visible",
         {{"instances", {{{"definition", "Unit"}, {"layer", "Unreadable"}}}}},
         {"beginNode(Unit,u)", "addVertex(0,0,0)", "addVertex(1,0,0)", "addVertex(0,1,0)",
          "endNode(Unit,u)"}},
        // The innermost element on another layer than Layer0 governs.
        {"face on a hidden layer in a visible group",
         {{"groups", {{{"definition", "OffInside"}, {"layer", "On"}}}}},
         {"beginNode(OffInside,o)", "endNode(OffInside,o)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        json model = emptyModel();
        // On has no visible entry and counts as visible. Unreadable is stored as not visible but
        // its getter fails, so its case passes only if the failed call, not the stored flag,
        // decides.
        model["layers"] = {{{"name", "Layer0"}, {"visible", false}},
                           {{"name", "On"}},
                           {{"name", "Off"}, {"visible", false}},
                           {{"name", "Unreadable"},
                            {"visible", false},
                            {"fail", {{"SULayerGetVisibility", "SU_ERROR_GENERIC"}}}}};
        json offFace = walkTriangle();
        offFace["layer"] = "Off";
        model["definitions"] = {
            {{"name", "Unit"}, {"guid", "u"}, {"entities", {{"faces", {walkTriangle()}}}}},
            {{"name", "OffInside"}, {"guid", "o"}, {"entities", {{"faces", {offFace}}}}}};
        model["entities"] = c.entities;
        EXPECT_TRUE(convert(model));
        EXPECT_EQ(only(recorder, {"beginNode", "endNode", "addVertex"}),
                  concat({{"beginNode(Root,)"}, c.nodesAndVertices, {"endNode(Root,)"}}));
        // One drawable per reported face: none begins for what is left out.
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "beginDrawable()"),
                  std::count(c.nodesAndVertices.begin(), c.nodesAndVertices.end(), "addVertex(0,0,0)"));
    }
}

TEST_F(ModelWalk, UnreadableInstanceOrGroupFailsTheConversionButTheWalkGoesOn) {
    struct Case {
        const char* name;
        json entities;
        // Calls that fail on the definition Unit; an empty object leaves Unit readable, and the
        // failure then sits on the instance or group itself.
        json definitionFailures;
        Events nodes;
    };
    // How far the walk gets decides the nodes. When the definition or transform cannot be read, no
    // node begins. When the definition's entities cannot be read, the node has already begun, so
    // it must still be ended to keep the begin and end events paired, at each level of nesting.
    const Case cases[] = {
        {"group whose definition has no readable entities",
         {{"groups", {{{"definition", "Unit"}}}}},
         {{"SUComponentDefinitionGetEntities", "SU_ERROR_GENERIC"}},
         {"beginNode(Root,)", "beginNode(Unit,u)", "endNode(Unit,u)", "endNode(Root,)"}},
        {"instance whose definition cannot be read",
         {{"instances", {{{"definition", "Unit"}, {"fail", {{"SUComponentInstanceGetDefinition", 6}}}}}}},
         json::object(),
         {"beginNode(Root,)", "endNode(Root,)"}},
        {"group whose transform cannot be read",
         {{"groups", {{{"definition", "Unit"}, {"fail", {{"SUGroupGetTransform", "SU_ERROR_GENERIC"}}}}}}},
         json::object(),
         {"beginNode(Root,)", "endNode(Root,)"}},
        {"failure deep inside a nested instance",
         {{"instances", {{{"definition", "Holder"}}}}},
         {{"SUComponentDefinitionGetEntities", "SU_ERROR_GENERIC"}},
         {"beginNode(Root,)", "beginNode(Holder,h)", "beginNode(Unit,u)", "endNode(Unit,u)",
          "endNode(Holder,h)", "endNode(Root,)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        json model = emptyModel();
        model["definitions"] = {
            {{"name", "Unit"},
             {"guid", "u"},
             {"entities", {{"faces", {walkTriangle()}}}},
             {"fail", c.definitionFailures}},
            {{"name", "Holder"}, {"guid", "h"}, {"entities", {{"instances", {{{"definition", "Unit"}}}}}}}};
        json entities = c.entities;
        // The height 7 sets this face apart from the one in Unit at z = 0, so the vertex check
        // below also shows that nothing of Unit came through.
        entities["faces"] = {walkTriangle(7)}; // after the failure: still reported
        model["entities"] = entities;
        EXPECT_FALSE(convert(model));
        EXPECT_EQ(recorder.lastApiError(), SU_ERROR_NONE);
        EXPECT_EQ(only(recorder, {"beginNode", "endNode"}), c.nodes);
        EXPECT_EQ(only(recorder, {"addVertex"}),
                  (Events{"addVertex(0,0,7)", "addVertex(1,0,7)", "addVertex(0,1,7)"}));
        EXPECT_EQ(recorder.names().back(), "endView") << "the views are still reported";
    }
}

TEST_F(ModelWalk, TextureCoordinatesComeFromTheUVHelperInSinglePrecision) {
    json model = emptyModel();
    model["materials"] = {
        {{"name", "Tiles"}, {"type", "textured"}, {"texture", {{"file", "tiles.png"}, {"scale", {10, 20}}}}}};
    json given = face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Each entry is u, v and q for one corner. (4,6,2) is divided by q to give (2,3); (1,1,0)
    // cannot be divided and is expected as (0,0).
    given["uvq"] = {{0.1, 0.2, 1}, {4, 6, 2}, {1, 1, 0}};
    // Tiles repeats every 10 along x and 20 along y, so (20,20) maps to (2,1) and (10,40) to
    // (1,2). Mapped after placement, 100 further along x, the first corner would give u = 11
    // instead of 1.
    json tiled = withMaterial(face({{10, 20, 0}, {20, 20, 0}, {10, 40, 0}}), "Tiles");
    // A wall (normal along y) is mapped on x and z.
    json wall = face({{0, 5, 0}, {0, 5, 3}, {2, 5, 0}});
    model["definitions"] = {{{"name", "Unit"}, {"entities", {{"faces", {tiled}}}}}};
    model["entities"] = {{"faces", {given, wall}},
                         {"instances", {{{"definition", "Unit"}, {"translation", {100, 0, 0}}}}}};
    EXPECT_TRUE(convert(model));
    // The expected values go through 0.1f and 0.2f because a float widened to double is not the
    // double 0.1 or 0.2, and the text of the event can differ. The face inside the instance comes
    // ahead of the top-level faces.
    EXPECT_EQ(only(recorder, {"addVertex", "addUV"}),
              (Events{// Placed 100 to the right, textured by the definition's own points, in repetitions.
                      "addVertex(110,20,0)", "addUV(1,1)", "addVertex(120,20,0)", "addUV(2,1)",
                      "addVertex(110,40,0)", "addUV(1,2)",
                      // Given by the model: u / q and v / q rounded to float; q = 0 has no position.
                      "addVertex(0,0,0)", "addUV(" + number(double(0.1f)) + "," + number(double(0.2f)) + ")",
                      "addVertex(1,0,0)", "addUV(2,3)", "addVertex(0,1,0)", "addUV(0,0)", "addVertex(0,5,0)",
                      "addUV(0,0)", "addVertex(0,5,3)", "addUV(0,3)", "addVertex(2,5,0)", "addUV(2,0)"}));
}

TEST_F(ModelWalk, MissingUVHelperGivesZeroCoordinates) {
    json model = emptyModel();
    // No corner has x or y equal to 0, so coordinates taken from the position, such as (3,4),
    // could not be mistaken for the expected (0,0).
    model["entities"] = {{"faces", {face({{3, 4, 0}, {5, 4, 0}, {3, 6, 0}})}}};
    // Two stages can fail: getting the helper, and asking it for a corner's coordinates. Both must
    // end in (0,0) with the conversion still succeeding.
    for (const char* call : {"SUFaceGetUVHelper", "SUUVHelperGetFrontUVQ"}) {
        SCOPED_TRACE(call);
        recorder.clear();
        // Injected failures last until cleared, so the first call's failure would otherwise still
        // be active in the second round and hide what the second one does.
        SUStandInClearFailures();
        SUStandInFailCall(call, SU_ERROR_GENERIC);
        EXPECT_TRUE(convert(model));
        EXPECT_EQ(only(recorder, {"addVertex", "addUV"}),
                  (Events{"addVertex(3,4,0)", "addUV(0,0)", "addVertex(5,4,0)", "addUV(0,0)",
                          "addVertex(3,6,0)", "addUV(0,0)"}));
    }
}

TEST_F(ModelWalk, WithoutATextureWriterTheGeometryIsStillReported) {
    // SUFaceGetUVHelper takes a texture writer as an argument, so losing the writer costs the
    // texture coordinates too: each corner gets (0,0), while the positions and the result stay as
    // usual.
    SUStandInFailCall("SUTextureWriterCreate", SU_ERROR_GENERIC);
    json model = emptyModel();
    model["entities"] = {{"faces", {face({{3, 4, 0}, {5, 4, 0}, {3, 6, 0}})}}};
    EXPECT_TRUE(convert(model));
    EXPECT_EQ(only(recorder, {"addVertex", "addUV"}),
              (Events{"addVertex(3,4,0)", "addUV(0,0)", "addVertex(5,4,0)", "addUV(0,0)", "addVertex(3,6,0)",
                      "addUV(0,0)"}));
}

TEST_F(ModelWalk, ReportsAnImageAsFourCornersOfItsNormalisedPlacement) {
    json model = emptyModel();
    // Axes scaled by 3 (taken at unit length), origin at (10, 0, 5); the image is 4 by 2 inches.
    const json scaled = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 10, 0, 5, 1};
    model["definitions"] = {{{"name", "Frame"},
                             {"entities",
                              {{"images",
                                {{{"name", "Photo"},
                                  {"file", "C:\\pics\\photo.jpg"},
                                  {"width", 4},
                                  {"height", 2},
                                  {"transform", scaled}}}}}}}};
    // The image's origin (10,0,5) moves with Frame to (10,100,5). Width 4 and height 2 then reach
    // x = 14 and y = 102; with the scale of 3 left in, they would reach 22 and 106.
    model["entities"] = {{"instances", {{{"definition", "Frame"}, {"translation", {0, 100, 0}}}}}};
    EXPECT_TRUE(convert(model));
    // beginOuterLoop is in the filter but not in the expected events, so an image reported with a
    // face's loop would fail here. Corners run from top left through top right and bottom right to
    // bottom left, with v = 1 at the top.
    EXPECT_EQ(only(recorder, {"beginDrawable", "beginMaterial", "setMaterialColor", "setMaterialTexture",
                              "addVertex", "addUV", "endDrawable", "beginOuterLoop"}),
              (Events{"beginDrawable()", "beginMaterial(Photo)", "setMaterialColor(255,255,255,255)",
                      "setMaterialTexture(photo-texture1.jpg)", "addVertex(10,102,5)", "addUV(0,1)",
                      "addVertex(14,102,5)", "addUV(1,1)", "addVertex(14,100,5)", "addUV(1,0)",
                      "addVertex(10,100,5)", "addUV(0,0)", "endDrawable()"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(textureDir() / "photo-texture1.jpg"));
}

namespace {

// Definitions D0 ... D(depth - 1), each placing the next one `fanOut` times, one step along x;
// the last holds a walkTriangle when `leafFace` is set. The model places D0 once.
json nestedModel(int depth, int fanOut, bool leafFace) {
    json model = emptyModel();
    model["definitions"] = json::array();
    for (int k = 0; k < depth; ++k) {
        json entities = json::object();
        if (k + 1 < depth) {
            entities["instances"] = json::array();
            // Siblings share the same step, so their content coincides. With a fan-out of 2 there
            // are 2^k placements at level k, while the file grows only with depth times fanOut.
            for (int i = 0; i < fanOut; ++i) {
                entities["instances"].push_back(
                    {{"definition", "D" + std::to_string(k + 1)}, {"translation", {1, 0, 0}}});
            }
        } else if (leafFace) {
            entities["faces"] = {walkTriangle()};
        }
        model["definitions"].push_back({{"name", "D" + std::to_string(k)}, {"entities", entities}});
    }
    model["entities"] = {{"instances", {{{"definition", "D0"}}}}};
    return model;
}

} // namespace

TEST_F(ModelWalk, NestsAsDeepAsTheModelDoesWithoutUsingTheCallStack) {
    // 5000 levels overflowed the call stack of a walk that recursed once per level.
    constexpr int kDepth = 5000;
    ASSERT_TRUE(convert(nestedModel(kDepth, 1, true)));
    const Events begins = only(recorder, {"beginNode"});
    // One node more than the definitions, because Root encloses them. The guids given by default
    // count from 1, so D4999 goes with guid-5000.
    ASSERT_EQ(begins.size(), static_cast<std::size_t>(kDepth) + 1);
    EXPECT_EQ(begins.back(),
              "beginNode(D" + std::to_string(kDepth - 1) + ",guid-" + std::to_string(kDepth) + ")");
    EXPECT_EQ(only(recorder, {"endNode"}).size(), static_cast<std::size_t>(kDepth) + 1);
    // Every level's step along x, applied on the way down.
    EXPECT_EQ(only(recorder, {"addVertex"}).front(), "addVertex(" + std::to_string(kDepth - 1) + ",0,0)");
    // The innermost node ends first, right after its drawable.
    const auto drawableEnd = std::find(recorder.events.begin(), recorder.events.end(), "endDrawable()");
    ASSERT_NE(drawableEnd, recorder.events.end());
    EXPECT_EQ(*std::next(drawableEnd),
              "endNode(D" + std::to_string(kDepth - 1) + ",guid-" + std::to_string(kDepth) + ")");
}

TEST_F(ModelWalk, StopsAtTheLimitsOfWhatOneConversionPlaces) {
    // 26 levels, each placing the next twice: 2^26 placements of a model of a few kilobytes.
    struct Case {
        const char* name;
        // Nodes first, then drawables, as the two cases show. Each case sets the other limit to a
        // million so that it cannot be the one reached.
        skp2sln::SKP2SLN::Limits limits;
        // Without leaf faces the nodes case has no drawable at all; with them, a depth-first walk
        // of 26 levels meets 100 faces after some 220 nodes.
        bool leafFace;
        std::string reason;
        std::size_t nodes;
    };
    const Case cases[] = {
        {"nodes", {1000, 1000000}, false, "the model places more than 1000 components and groups", 1001},
        {"drawables", {1000000, 100}, true, "the model places more than 100 faces and images", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.clear();
        recorder.setLimits(c.limits);
        EXPECT_FALSE(convert(nestedModel(26, 2, c.leafFace)));
        EXPECT_EQ(recorder.lastError(), c.reason);
        if (c.nodes != 0) {
            EXPECT_EQ(only(recorder, {"beginNode"}).size(), c.nodes); // Root and the nodes within the limit
        }
        EXPECT_EQ(only(recorder, {"endDrawable"}).size(), c.leafFace ? 100U : 0U);
        // The heliodon and the views are reported all the same, and the next model converts.
        EXPECT_EQ(only(recorder, {"beginHeliodon"}).size(), 1U);
        recorder.clear();
        // Three levels with a fan-out of 2 place 1 + 2 + 4 = 7 nodes and 4 faces, well below the
        // small limits as well, so counts carried over from the stopped conversion would make this
        // fail.
        EXPECT_TRUE(convert(nestedModel(3, 2, true)));
        EXPECT_TRUE(recorder.lastError().empty());
    }
}
