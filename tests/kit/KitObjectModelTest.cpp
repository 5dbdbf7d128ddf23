// The kit's object model: interfaces, the factory, ownership in the shape graph, shared arrays,
// layer sets, matrices, return codes and the error callback.
#include "support/KitFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace kittest {
namespace {

using ObjectModel = KitFixture;

// Collects what the kit reports through its error callback. The log's own address is given as the
// callback's data, so the log has to outlive the registration.
struct CallbackLog {
    std::vector<RED_RC> codes;
    std::vector<std::string> messages;
    // Static, because the kit takes a plain function pointer, which has no object of its own. The
    // data pointer leads back to the log.
    static void record(RED_RC code, const char* message, void* data) {
        auto* log = static_cast<CallbackLog*>(data);
        log->codes.push_back(code);
        // The text is copied into a string, so the log does not depend on how long the kit keeps
        // the message.
        log->messages.emplace_back(message);
    }
};

int childrenCount(RED::IShape* shape) {
    // Starting from -1 keeps a failed call from looking like a shape without children. It also
    // ends a loop that runs while the count is above 0.
    int count = -1;
    EXPECT_EQ(shape->GetChildrenCount(count), RED_OK);
    return count;
}

int parentsCount(RED::IShape* shape) {
    int count = -1;
    EXPECT_EQ(shape->GetParentsCount(count), RED_OK);
    return count;
}

TEST_F(ObjectModel, InterfacesAnswerNullWhenAbsent) {
    auto* transform = make<RED::Object>(RED::CID_TransformShape);
    auto* mesh = make<RED::Object>(RED::CID_MeshShape);
    auto* line = make<RED::Object>(RED::CID_LineShape);
    auto* light = make<RED::Object>(RED::CID_LightShape);
    auto* viewpoint = make<RED::Object>(RED::CID_Viewpoint);

    EXPECT_NE(transform->As<RED::ITransformShape>(), nullptr);
    EXPECT_EQ(transform->As<RED::IMeshShape>(), nullptr);
    EXPECT_NE(mesh->As<RED::IMeshShape>(), nullptr);
    EXPECT_EQ(mesh->As<RED::ILineShape>(), nullptr);
    EXPECT_NE(line->As<RED::ILineShape>(), nullptr);
    EXPECT_EQ(line->As<RED::IMeshShape>(), nullptr);
    // One light object answers for the plain light, the sky and the sun, so the interface a
    // pointer has does not tell which kind of light was set up.
    EXPECT_NE(light->As<RED::ILightShape>(), nullptr);
    EXPECT_NE(light->As<RED::ISkyLightShape>(), nullptr);
    EXPECT_NE(light->As<RED::ISunLightShape>(), nullptr);
    // A viewpoint is not a shape: layer sets go to it through IViewpoint.
    EXPECT_EQ(viewpoint->As<RED::IShape>(), nullptr);
    EXPECT_NE(viewpoint->As<RED::IViewpoint>(), nullptr);
    EXPECT_NE(viewpoint->As<RED::IOptions>(), nullptr);
    // Any interface leads back to the same object.
    EXPECT_EQ(mesh->As<RED::IShape>()->As<RED::Object>(), mesh);
    // An id that names no class gives null instead of an object, so a caller can test the result.
    EXPECT_EQ(RED::Factory::CreateInstance(RED::CID_TransformShape + 1), nullptr);
    // The resource manager is a single shared instance: asking for it twice gives the same
    // pointer, unlike the shapes, which are made anew.
    EXPECT_EQ(RED::Factory::CreateInstance(RED::CID_ResourceManager),
              RED::Factory::CreateInstance(RED::CID_ResourceManager));
}

TEST_F(ObjectModel, DeletingTwiceOrDeletingUnknownObjectsIsRefused) {
    CallbackLog log;
    ASSERT_EQ(resources().SetErrorCallback(&CallbackLog::record, &log), RED_OK);
    RED::Object* shape = RED::Factory::CreateInstance(RED::CID_MeshShape);
    EXPECT_EQ(RED::Factory::DeleteInstance(shape, state()), RED_OK);
    // The pointer still holds the old address, but its object is gone. The factory has to find
    // that out without relying on the object's contents, and it answers as it does for null.
    EXPECT_EQ(RED::Factory::DeleteInstance(shape, state()), RED_INVALID_OBJECT);
    EXPECT_EQ(RED::Factory::DeleteInstance(nullptr, state()), RED_INVALID_OBJECT);
    // The resource manager is an object the factory knows but does not let go of, hence a bad
    // parameter rather than an invalid object.
    EXPECT_EQ(RED::Factory::DeleteInstance(&resources(), state()), RED_BAD_PARAM);
    // The callback is taken back before the log, a local variable, goes out of scope; a later
    // error would otherwise write into a dead object.
    resources().SetErrorCallback(nullptr, nullptr);
    // Four deletions were asked for and the first succeeded, so the three refusals alone are
    // logged, in the order they happened.
    ASSERT_EQ(log.codes.size(), 3u);
    EXPECT_EQ(log.codes[0], RED_INVALID_OBJECT);
    EXPECT_NE(log.messages[0].find("DeleteInstance"), std::string::npos);
}

TEST_F(ObjectModel, ReturnCodesHaveMessages) {
    // The loop counts through the codes as whole numbers, so it relies on their having no gaps up
    // to RED_WORKFLOW_ERROR. A code placed after that one would not be covered.
    for (RED_RC code = RED_OK; code <= RED_WORKFLOW_ERROR; ++code) {
        RED::String message;
        EXPECT_EQ(RED::GetREDErrorMessage(message, code), RED_OK) << code;
        EXPECT_FALSE(message.IsEmpty()) << code;
    }
    RED::String message;
    // An unknown code is refused, yet the message is still filled in and names the number, so it
    // can be shown without a check of the return code.
    EXPECT_EQ(RED::GetREDErrorMessage(message, 9999), RED_BAD_PARAM);
    EXPECT_NE(message.ToUTF8().find("9999"), std::string::npos);
}

// The mesh manager empties a transform by deleting child 0 until none is left.
TEST_F(ObjectModel, DeletingAChildDetachesItFromItsParent) {
    RED::ITransformShape* transform = makeTransform();
    for (int i = 0; i < 3; ++i) {
        RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
        ASSERT_EQ(transform->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);
    }
    const std::size_t withChildren = RED::Factory::GetLiveObjectsCount();
    int deleted = 0;
    // The second condition bounds the loop: if a deleted child stayed in its parent's list, the
    // count would not fall and the test would run on without end.
    while (childrenCount(transform) > 0 && deleted < 10) {
        RED::Object* child = nullptr;
        ASSERT_EQ(transform->GetChild(child, 0), RED_OK);
        ASSERT_EQ(RED::Factory::DeleteInstance(child, state()), RED_OK);
        ++deleted;
    }
    EXPECT_EQ(deleted, 3);
    // The count was taken with the transform and its three meshes alive. It falls by exactly
    // three, so the transform itself is still there.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), withChildren - 3);
}

// The ambient light hangs under two roots; it lives until the last of them goes.
TEST_F(ObjectModel, ALeafSharedByTwoParentsLivesUntilTheLastOneIsDeleted) {
    const std::size_t before = RED::Factory::GetLiveObjectsCount();
    RED::Object* first = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::Object* second = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::Object* light = RED::Factory::CreateInstance(RED::CID_LightShape);
    ASSERT_EQ(light->As<RED::ILightShape>()->SetAmbientLight(RED::Color::WHITE, state()), RED_OK);
    ASSERT_EQ(first->As<RED::ITransformShape>()->AddChild(light, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(second->As<RED::ITransformShape>()->AddChild(light, RED_SHP_DAG_UPDATE, state()), RED_OK);
    EXPECT_EQ(parentsCount(light->As<RED::IShape>()), 2);

    ASSERT_EQ(RED::Factory::DeleteInstance(first, state()), RED_OK);
    // Three objects were made and one is gone: the second root and the light remain. The light has
    // merely lost one of its two parents.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before + 2);
    EXPECT_EQ(parentsCount(light->As<RED::IShape>()), 1);
    ASSERT_EQ(RED::Factory::DeleteInstance(second, state()), RED_OK);
    // The light is not deleted by the test. It goes with its last parent, and deleting it as well
    // would be refused as an invalid object.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before);
}

// The roots may go before the components holding the instance transforms under them.
TEST_F(ObjectModel, ATransformHeldByTheProgramOutlivesItsParent) {
    const std::size_t before = RED::Factory::GetLiveObjectsCount();
    RED::Object* root = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::Object* instance = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::Object* definition = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::Object* mesh = RED::Factory::CreateInstance(RED::CID_MeshShape);
    // The chain is root, instance, definition, mesh. Three links are transforms, which stay alive
    // without a parent, and the last is a leaf, which does not.
    ASSERT_EQ(root->As<RED::ITransformShape>()->AddChild(instance, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(instance->As<RED::ITransformShape>()->AddChild(definition, RED_SHP_DAG_UPDATE, state()),
              RED_OK);
    ASSERT_EQ(definition->As<RED::ITransformShape>()->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);

    ASSERT_EQ(RED::Factory::DeleteInstance(root, state()), RED_OK);
    // Unlike a leaf, the instance survives the loss of its last parent. It is merely detached and
    // keeps its own child.
    EXPECT_EQ(parentsCount(instance->As<RED::IShape>()), 0);
    EXPECT_EQ(childrenCount(instance->As<RED::IShape>()), 1);
    // The component's tear-down: detach the definition, then delete the transform.
    ASSERT_EQ(instance->As<RED::ITransformShape>()->RemoveChild(0, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(instance, state()), RED_OK);
    // The definition was detached before its former parent went, and it still holds its mesh.
    EXPECT_EQ(childrenCount(definition->As<RED::IShape>()), 1);
    // The cache lets go of the definition last; its mesh goes with it.
    ASSERT_EQ(RED::Factory::DeleteInstance(definition, state()), RED_OK);
    // Four objects were made and three deleted by hand; the mesh, a leaf, went with the
    // definition. A count above the first one would mean it was left behind.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before);
}

TEST_F(ObjectModel, RemovingALeafHandsItBackToTheCaller) {
    RED::ITransformShape* parent = makeTransform();
    auto* mesh = make<RED::IMeshShape>(RED::CID_MeshShape);
    ASSERT_EQ(parent->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);
    // Adding the same child again changes nothing and does not list it twice, which is why a
    // single removal below brings the count to 0.
    EXPECT_EQ(parent->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_NOTHING_CHANGED);
    ASSERT_EQ(parent->RemoveChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);
    EXPECT_EQ(childrenCount(parent), 0);
    EXPECT_EQ(parentsCount(mesh), 0);
    // Still alive: the parent's deletion does not take it along any more.
    RED::ITransformShape* other = makeTransform();
    // The new parent takes over the mesh, which would otherwise be left without an owner in the
    // graph.
    ASSERT_EQ(other->AddChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);
    // The mesh has a parent again, but not this one. Removal looks among the parent's own
    // children, so it reports that nothing was found.
    EXPECT_EQ(parent->RemoveChild(mesh, RED_SHP_DAG_UPDATE, state()), RED_NOT_FOUND);
}

TEST_F(ObjectModel, CyclesAreRefused) {
    RED::ITransformShape* top = makeTransform();
    RED::ITransformShape* middle = makeTransform();
    RED::ITransformShape* bottom = makeTransform();
    ASSERT_EQ(top->AddChild(middle, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(middle->AddChild(bottom, RED_SHP_DAG_UPDATE, state()), RED_OK);
    // This link would close the ring top, middle, bottom, top, and a walk down the graph would not
    // end. The refusal has to look through the descendants, since top is not a direct parent of
    // bottom.
    EXPECT_EQ(bottom->AddChild(top, RED_SHP_DAG_UPDATE, state()), RED_BAD_PARAM);
    EXPECT_EQ(top->AddChild(top, RED_SHP_DAG_UPDATE, state()), RED_BAD_PARAM);
    // The refused call left no half-made link behind.
    EXPECT_EQ(childrenCount(bottom), 0);
}

// A definition's copies share the mesh manager's arrays, and keep them when the mesh goes.
TEST_F(ObjectModel, SharedArraysOutliveTheirSourceShape) {
    RED::IMeshShape* source = makeBox({0, 0, 0}, {1, 2, 3});
    RED::Object* copy = RED::Factory::CreateInstance(RED::CID_MeshShape);
    RED::IMeshShape* clone = copy->As<RED::IMeshShape>();
    int vertexCount = 0;
    ASSERT_EQ(source->GetVerticesCount(vertexCount), RED_OK);
    const void* data = nullptr;
    int size = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    ASSERT_EQ(source->GetArray(data, size, format, RED::MCL_VERTEX), RED_OK);
    // The pointer handed over is the one the source gave out, with its own size and format, so
    // that both shapes can hold the same array.
    ASSERT_EQ(clone->SetSharedArray(RED::MCL_VERTEX, data, vertexCount, size, format, state()), RED_OK);
    const int* indices = nullptr;
    int triangles = 0;
    ASSERT_EQ(source->GetTriangles(indices, triangles), RED_OK);
    ASSERT_EQ(clone->SetSharedTriangles(indices, triangles, state()), RED_OK);
    // Copied before the source is deleted, so that the expected values do not come from the memory
    // under test. The size is the number of floats per vertex, so the length is vertices times
    // size.
    const std::vector<float> expected(static_cast<const float*>(data),
                                      static_cast<const float*>(data) + std::size_t(vertexCount) * size);

    ASSERT_EQ(RED::Factory::DeleteInstance(source, state()), RED_OK);
    const float* shared = nullptr;
    ASSERT_EQ(clone->GetArray(shared, RED::MCL_VERTEX, state()), RED_OK);
    EXPECT_EQ(static_cast<const void*>(shared), data) << "shared, not copied";
    EXPECT_EQ(std::vector<float>(shared, shared + expected.size()), expected);
    ASSERT_EQ(clone->GetTriangles(indices, triangles), RED_OK);
    // A box has six faces of two triangles each. The indices are fetched anew from the clone, as
    // the source that first gave them is gone.
    EXPECT_EQ(triangles, 12);
    // An absent channel reports no components.
    ASSERT_EQ(clone->GetArray(data, size, format, RED::MCL_TEX0), RED_OK);
    EXPECT_LT(size, 1);
    // The copy was made straight from the factory, so the test deletes it itself.
    RED::Factory::DeleteInstance(copy, state());
}

TEST_F(ObjectModel, LineArraysAllocatedByTheKitAreFilledInPlace) {
    auto* line = make<RED::ILineShape>(RED::CID_LineShape);
    // Null data asks the kit to allocate room without filling it: three vertices of three floats,
    // which the memcpy below writes as 36 bytes.
    ASSERT_EQ(line->SetArray(RED::MCL_VERTEX, nullptr, 3, 3, RED::MFT_FLOAT, state()), RED_OK);
    void* raw = nullptr;
    int size = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    ASSERT_EQ(line->GetVertexArray(raw, size, format, state()), RED_OK);
    ASSERT_EQ(size, 3);
    const float points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    std::memcpy(raw, points, sizeof points);
    // Null again asks for room alone, here for two segments. A segment is a pair of vertex
    // indices, so four integers are written: 0 to 1 and 1 to 2.
    ASSERT_EQ(line->AddSegments(nullptr, 2, state()), RED_OK);
    int* segments = nullptr;
    int count = 0;
    ASSERT_EQ(line->GetSegments(segments, count, state()), RED_OK);
    ASSERT_EQ(count, 2);
    const int pairs[] = {0, 1, 1, 2};
    std::memcpy(segments, pairs, sizeof pairs);

    // A copy shares the arrays; writing the original afterwards leaves the copy as it was.
    auto* copy = make<RED::ILineShape>(RED::CID_LineShape);
    const void* data = nullptr;
    ASSERT_EQ(line->GetArray(data, size, format, RED::MCL_VERTEX), RED_OK);
    ASSERT_EQ(copy->SetSharedArray(RED::MCL_VERTEX, data, 3, size, format, state()), RED_OK);
    // The writable array is asked for again after the sharing. That request lets the kit part the
    // line's array from the copy's, so the earlier pointer must not be used for this write.
    ASSERT_EQ(line->GetVertexArray(raw, size, format, state()), RED_OK);
    static_cast<float*>(raw)[0] = 42.0f;
    const float* copied = nullptr;
    ASSERT_EQ(copy->GetArray(copied, size, format, RED::MCL_VERTEX), RED_OK);
    // The copy still starts with 0 and not 42, so the write went to an array of the line's own.
    EXPECT_EQ(std::vector<float>(copied, copied + 9), std::vector<float>(points, points + 9));
    const int* read = nullptr;
    ASSERT_EQ(line->GetSegments(read, count), RED_OK);
    EXPECT_EQ(std::vector<int>(read, read + 4), std::vector<int>(pairs, pairs + 4));
}

TEST_F(ObjectModel, TangentsAreBuiltWithOrWithoutTextureCoordinates) {
    for (const bool withUvs : {true, false}) {
        RED::IMeshShape* mesh = makeBox({0, 0, 0}, {1, 1, 1});
        if (withUvs) {
            std::vector<float> uvs(24 * 2);
            // Eight floats are the texture coordinates of four vertices, the corners of one face.
            // The box has 24 vertices, four for each of six faces, so the step fills 48 floats in
            // six rounds.
            for (std::size_t i = 0; i < uvs.size(); i += 8) {
                const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
                std::copy(corners, corners + 8, uvs.begin() + std::ptrdiff_t(i));
            }
            ASSERT_EQ(mesh->SetArray(RED::MCL_TEX0, uvs.data(), 24, 2, RED::MFT_FLOAT, state()), RED_OK);
        }
        // Without texture coordinates the named source channel is absent, yet tangents are still
        // built. The checks below hold for both ways.
        ASSERT_EQ(mesh->BuildTangents(RED::MCL_USER0, RED::MCL_TEX0, state()), RED_OK) << withUvs;
        const float* tangents = nullptr;
        const float* normals = nullptr;
        int size = 0;
        RED::MESH_FORMAT format = RED::MFT_ZERO;
        ASSERT_EQ(mesh->GetArray(tangents, size, format, RED::MCL_USER0), RED_OK);
        ASSERT_EQ(size, 4);
        ASSERT_EQ(mesh->GetArray(normals, RED::MCL_NORMAL, state()), RED_OK);
        for (int v = 0; v < 24; ++v) {
            const float* t = tangents + v * 4;
            const float* n = normals + v * 3;
            // The first three of the four components are a direction. It has to lie in the
            // surface, so its dot product with the normal is 0, and the next check asks for a
            // length of 1.
            EXPECT_NEAR(t[0] * n[0] + t[1] * n[1] + t[2] * n[2], 0.0, 1e-5) << v;
            EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0, 1e-5) << v;
        }
    }
    // Without normals there is nothing to build tangents on.
    auto* bare = make<RED::IMeshShape>(RED::CID_MeshShape);
    EXPECT_EQ(bare->BuildTangents(RED::MCL_USER0, RED::MCL_TEX0, state()), RED_NOTHING_CHANGED);
}

TEST_F(ObjectModel, ViewpointOwnsTheSkyAndItsSun) {
    const std::size_t before = RED::Factory::GetLiveObjectsCount();
    RED::Object* viewpoint = RED::Factory::CreateInstance(RED::CID_Viewpoint);
    RED::Object* sky = RED::Factory::CreateInstance(RED::CID_LightShape);
    auto* skyLight = sky->As<RED::ISkyLightShape>();
    ASSERT_EQ(skyLight->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, {0.3, 0.2, 0.9}, 1.0,
                                         1.0, {-0.3, -0.2, -0.9}, 1.0, 1.0, 0.0, 0.7, state()),
              RED_OK);
    RED::Object* texture = nullptr;
    ASSERT_EQ(skyLight->CreatePhysicalSkyTexture(texture, false, 64, false, true, false, state()), RED_OK);
    ASSERT_EQ(skyLight->SetSkyTexture(texture, true, RED::Vector3::XAXIS, RED::Vector3::ZAXIS, state()),
              RED_OK);
    // The test does not create the sun: it comes from the sky. It is then added to the viewpoint
    // next to the sky, so both reach it and it still has to be freed just once.
    RED::ILightShape* sun = skyLight->GetSunLight();
    ASSERT_NE(sun, nullptr);
    ASSERT_EQ(viewpoint->As<RED::IViewpoint>()->AddShape(sky, state()), RED_OK);
    ASSERT_EQ(viewpoint->As<RED::IViewpoint>()->AddShape(sun->As<RED::Object>(), state()), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(viewpoint, state()), RED_OK);
    // The viewpoint alone was deleted by the test. A return to the first count shows that the sky
    // and its sun went with it.
    EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), before);
}

TEST_F(ObjectModel, LayerSetsIntersect) {
    RED::LayerSet scene;
    scene.AddLayer(sceneLayer);
    RED::LayerSet aux;
    for (unsigned int layer : {sceneLayer, gizmoLayer, 16u}) {
        aux.AddLayer(layer);
    }
    RED::LayerSet hidden;
    hidden.AddLayer(hiddenLayer);
    const RED::LayerSet empty;
    // The cases hold references, so the sets above must live as long as the array does.
    struct Case {
        const RED::LayerSet& a;
        const RED::LayerSet& b;
        bool meet;
    } cases[] = {{scene, aux, true},
                 {hidden, aux, false},
                 {hidden, scene, false},
                 {RED::LayerSet::ALL_LAYERS, hidden, true},
                 {empty, RED::LayerSet::ALL_LAYERS, false},
                 {aux, aux, true}};
    for (const Case& c : cases) {
        // Both orders are tried, because the answer must not depend on which set asks. An empty
        // set meets nothing, not even the set of all layers.
        EXPECT_EQ(c.a.Intersects(c.b), c.meet);
        EXPECT_EQ(c.b.Intersects(c.a), c.meet);
    }
    EXPECT_EQ(scene.AddLayer(sceneLayer), RED_NOTHING_CHANGED);
}

TEST_F(ObjectModel, MatricesTakeRowsAndGiveColumns) {
    const RED::Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
    float columns[16];
    m.GetColumnMajorMatrix(columns);
    // The first four floats are the first column, 1, 5, 9, 0, which is the layout OpenGL takes.
    // The translation stands in the last column, at places 12 to 14.
    const float expected[16] = {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1};
    EXPECT_EQ(std::vector<float>(columns, columns + 16), std::vector<float>(expected, expected + 16));
    EXPECT_EQ(m.GetTranslation(), RED::Vector3(4, 8, 12));

    // The rightmost factor acts first: a point is scaled, then turned, then moved. Mixing the
    // three makes an inverse that handles just one of them fail.
    RED::Matrix placed = RED::Matrix::Translation({1, 2, 3}) *
                         RED::Matrix::Rotation(RED::Vector3::ZAXIS, 0.7) * RED::Matrix::Scaling({2, 2, 2});
    // Invert works in place, so a copy is inverted and the first matrix is kept for the product.
    RED::Matrix inverse = placed;
    ASSERT_TRUE(inverse.Invert());
    const RED::Matrix product = placed * inverse;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product(r, c), r == c ? 1.0 : 0.0, 1e-5);
        }
    }
    // A scale of 0 along y flattens space and makes the determinant 0. The inversion then reports
    // failure and leaves the matrix as it was, so a caller does not go on with half-computed
    // values.
    RED::Matrix singular = RED::Matrix::Scaling({1, 0, 1});
    EXPECT_FALSE(singular.Invert());
    EXPECT_EQ(singular, RED::Matrix::Scaling({1, 0, 1}));
}

TEST_F(ObjectModel, ControllerPropertiesChangeAMaterialInPlace) {
    RED::IMaterial* material = makeUnlitMaterial(RED::Color::BLACK);
    RED::Object* controller = resources().GetMaterialController(material);
    ASSERT_NE(controller, nullptr);
    // A second request gives the same controller, so changes made through either pointer reach the
    // same properties.
    EXPECT_EQ(resources().GetMaterialController(material), controller);
    auto* property = controller->As<RED::IMaterialController>()
                         ->GetProperty("Opacity color")
                         ->As<RED::IMaterialControllerProperty>();
    ASSERT_NE(property, nullptr);
    ASSERT_EQ(property->SetColor(RED::Color{0.25, 0.5, 0.75}, state()), RED_OK);
    // These three values are exact in binary, so they can be compared for equality without a
    // margin.
    EXPECT_EQ(property->GetColor(), (RED::Color{0.25, 0.5, 0.75}));
    EXPECT_EQ(controller->As<RED::IMaterialController>()->GetProperty("No such colour"), nullptr);
}

} // namespace
} // namespace kittest
