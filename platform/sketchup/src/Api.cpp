// The C functions of the stand-in over the objects of Model.h. Every function first checks its
// object (SU_ERROR_INVALID_INPUT for a null handle or one of another kind) and the failures
// injected for it, then its output pointers.
#include "Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sustandin {
namespace {

template <typename T, typename Ref> T* as(Ref ref) {
    return ref.ptr == nullptr ? nullptr : dynamic_cast<T*>(static_cast<Object*>(ref.ptr));
}

// The parameter type does the work: passing any derived object converts its pointer to Object*
// before it becomes void*, the exact address that as casts back from. A null object becomes a null
// handle. The const is dropped only because the handle's field is a plain void*.
template <typename Ref> Ref refTo(const Object* object) {
    return Ref{const_cast<void*>(static_cast<const void*>(object))};
}

// The common entry check. Null is what as returns for an empty handle or one of another kind, so
// both cases end here, before any injected failure is looked up.
SUResult enter(const Object* object, const char* function) {
    if (object == nullptr) {
        return SU_ERROR_INVALID_INPUT;
    }
    return injectedFailure(object, function);
}

// Has to be a macro: it returns from the calling API function, and __func__ must expand to that
// function's name, since injected failures are looked up by name. The result variable lives in the
// inner scope, so one function can use the macro for two objects, as the texture writer functions
// do.
#define SU_ENTER(object)                                                                                     \
    do {                                                                                                     \
        if (const SUResult entered = enter(object, __func__); entered != SU_ERROR_NONE) {                    \
            return entered;                                                                                  \
        }                                                                                                    \
    } while (false)

// Returns from the enclosing function, which must itself return SUResult. Functions with several
// outputs check all of them before writing the first, so a failed call leaves none half filled.
#define SU_OUTPUT(pointer)                                                                                   \
    do {                                                                                                     \
        if ((pointer) == nullptr) {                                                                          \
            return SU_ERROR_NULL_POINTER_OUTPUT;                                                             \
        }                                                                                                    \
    } while (false)

// Writes one value through an output pointer.
template <typename T, typename V> SUResult give(T* out, const V& value) {
    SU_OUTPUT(out);
    *out = static_cast<T>(value);
    return SU_ERROR_NONE;
}

// Writes the handle of an object through an output pointer; SU_ERROR_NO_DATA without one.
template <typename Ref> SUResult giveRef(Ref* out, const Object* target) {
    // Unlike create, this does not look at what the handle held before, as the target stays owned
    // by the model and nothing is lost by overwriting. On SU_ERROR_NO_DATA the caller's handle
    // keeps its old value.
    SU_OUTPUT(out);
    if (target == nullptr) {
        return SU_ERROR_NO_DATA;
    }
    *out = refTo<Ref>(target);
    return SU_ERROR_NONE;
}

// Fills the caller's array with handles to objects that stay owned by their container. For three
// items, a len of 2 copies two and reports 2, while a len of 5 copies three and reports 3. The
// count is what was copied, not what exists, so the full size has to come from the matching count
// function.
template <typename Ref, typename Items>
SUResult copyList(const Items& items, size_t len, Ref out[], size_t* count) {
    SU_OUTPUT(count);
    // A null array is accepted when len is 0, because nothing is written to it then.
    if (len > 0) {
        SU_OUTPUT(out);
    }
    const size_t copied = std::min(len, items.size());
    for (size_t i = 0; i < copied; ++i) {
        // Dereferencing and taking the address again gives a plain pointer whether the list holds
        // raw or smart pointers, so one template serves both.
        out[i] = refTo<Ref>(&*items[i]);
    }
    *count = copied;
    return SU_ERROR_NONE;
}

template <typename Items> SUResult countOf(const Items& items, size_t* count) {
    return give(count, items.size());
}

// Strings are returned by filling an object the caller made earlier with SUStringCreate. A handle
// that is empty or of another kind gives SU_ERROR_INVALID_OUTPUT, and any earlier text is
// replaced.
SUResult setString(SUStringRef* out, const std::string& text) {
    SU_OUTPUT(out);
    String* string = as<String>(*out);
    if (string == nullptr) {
        return SU_ERROR_INVALID_OUTPUT;
    }
    string->text = text;
    return SU_ERROR_NONE;
}

// Creates a caller-owned object into an output handle that must be invalid.
template <typename T, typename Ref> SUResult create(Ref* out, std::unique_ptr<T> object) {
    // The object arrives by value in a unique_ptr, so each early return destroys it. Ownership
    // passes to the caller only at release() below, after both checks. Refusing a handle that is
    // already set keeps the object it refers to from being lost.
    SU_OUTPUT(out);
    if (out->ptr != nullptr) {
        return SU_ERROR_OVERWRITE_VALID;
    }
    *out = refTo<Ref>(object.release());
    return SU_ERROR_NONE;
}

// Takes the function name as a parameter because __func__ in here would name this template and not
// the API function whose failures are injected.
template <typename T, typename Ref> SUResult release(Ref* ref, const char* function) {
    if (ref == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    T* object = as<T>(*ref);
    // A failure here, injected or real, returns before the delete, so the object stays alive and
    // the handle unchanged.
    if (const SUResult entered = enter(object, function); entered != SU_ERROR_NONE) {
        return entered;
    }
    delete object;
    // Clearing the handle makes a second release through it fail with SU_ERROR_INVALID_INPUT
    // instead of deleting twice, and lets create accept it again. Other copies of the handle still
    // hold the old address and must not be used.
    ref->ptr = nullptr;
    return SU_ERROR_NONE;
}

// The instance, or the image placed as an instance.
Placement* instanceOf(SUComponentInstanceRef ref) {
    if (auto* instance = as<ComponentInstance>(ref)) {
        return instance;
    }
    return as<Image>(ref);
}

// A plain coloured material counts as untextured here even if it holds a texture object.
// SUMaterialGetTexture does not look at the type, so the two can differ for such a material.
const Texture* textureOf(const Material* material) {
    if (material == nullptr || material->type == SUMaterialType_Colored) {
        return nullptr;
    }
    return material->texture.get();
}

// The texture of an element that the texture writer loads: an image's own, the material's of a
// placed definition, the front material's of a face.
const Texture* textureOf(const Object* element) {
    // Images are tested first so that their own texture is used rather than that of a material.
    if (const auto* image = dynamic_cast<const Image*>(element)) {
        return image->texture.get();
    }
    if (const auto* drawing = dynamic_cast<const DrawingElement*>(element)) {
        return textureOf(drawing->material);
    }
    return nullptr;
}

// Placed definitions, images among them, and faces are what SUTextureWriterLoadEntity accepts;
// other entities are refused there.
bool loadable(const Object* element) {
    return dynamic_cast<const Placement*>(element) != nullptr ||
           dynamic_cast<const Face*>(element) != nullptr;
}

// Compares exactly, without tolerance, so a point matches only if its coordinates are the same
// doubles as those in the model.
bool samePoint(const SUPoint3D& a, const SUPoint3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Newell's normal of the face's outer loop; +z without an outer loop.
SUVector3D faceNormal(const Face& face) {
    // The sum is left unnormalised, its length being twice the area. The unit square (0,0,0),
    // (1,0,0), (1,1,0), (0,1,0) gives (0,0,2). That is enough for the caller, which only compares
    // the sizes of the components.
    SUVector3D normal{0.0, 0.0, 0.0};
    if (face.outer) {
        const auto& vertices = face.outer->vertices;
        for (size_t i = 0; i < vertices.size(); ++i) {
            const SUPoint3D& a = vertices[i]->position;
            // The modulo joins the last vertex to the first to close the loop. With no vertices
            // the body does not run, so there is no division by zero.
            const SUPoint3D& b = vertices[(i + 1) % vertices.size()]->position;
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
        }
    }
    // A loop without area, such as one whose vertices all coincide, also sums to zero and gets +z,
    // so callers always have a main axis to project along.
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0) {
        normal.z = 1.0;
    }
    return normal;
}

} // namespace
} // namespace sustandin

using namespace sustandin;

extern "C" {

// --- Strings

SUResult SUStringCreate(SUStringRef* out) {
    // There is no object yet, so the injected failure is looked up by function name alone, with
    // null for the object. SU_ENTER would reject that null as invalid input.
    if (const SUResult failed = injectedFailure(nullptr, __func__); failed != SU_ERROR_NONE) {
        return failed;
    }
    return create(out, std::make_unique<String>());
}

SUResult SUStringRelease(SUStringRef* string) {
    return release<String>(string, __func__);
}

// The length is in bytes and leaves out the terminator, so a buffer for SUStringGetUTF8 needs one
// byte more.
SUResult SUStringGetUTF8Length(SUStringRef string, size_t* out_length) {
    const String* object = as<String>(string);
    SU_ENTER(object);
    return give(out_length, object->text.size());
}

SUResult SUStringGetUTF8(SUStringRef string, size_t char_array_byte_size, char* out_char_array,
                         size_t* out_number_of_chars_copied) {
    const String* object = as<String>(string);
    SU_ENTER(object);
    SU_OUTPUT(out_char_array);
    SU_OUTPUT(out_number_of_chars_copied);
    // Without room for even the terminator nothing can be written, and the subtraction below would
    // wrap around to a huge size.
    if (char_array_byte_size == 0) {
        return SU_ERROR_INSUFFICIENT_SIZE;
    }
    // One byte is kept for the terminator and longer text is cut. For "Wall", a buffer of 4 bytes
    // receives "Wal" and reports 3, and one of 5 bytes receives the whole word and reports 4.
    const size_t copied = std::min(char_array_byte_size - 1, object->text.size());
    std::memcpy(out_char_array, object->text.data(), copied);
    out_char_array[copied] = '\0';
    *out_number_of_chars_copied = copied;
    return SU_ERROR_NONE;
}

// --- Models

SUResult SUModelCreateFromFile(SUModelRef* model, const char* file_path) {
    // The handle and the path are checked before readModel, so a call that cannot deliver its
    // model does not read the file.
    SU_OUTPUT(model);
    if (model->ptr != nullptr) {
        return SU_ERROR_OVERWRITE_VALID;
    }
    if (file_path == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    if (const SUResult failed = injectedFailure(nullptr, __func__); failed != SU_ERROR_NONE) {
        return failed;
    }
    std::unique_ptr<Model> read;
    // The reader's own result is passed on unchanged, so callers see why the file was refused.
    // Their handle is still empty in that case.
    if (const SUResult result = readModel(file_path, read); result != SU_ERROR_NONE) {
        return result;
    }
    return create(model, std::move(read));
}

// Handles obtained from the model, such as its entities, camera or shadow information, point at
// objects inside it. They become invalid with this call, although their own fields are not
// cleared.
SUResult SUModelRelease(SUModelRef* model) {
    return release<Model>(model, __func__);
}

// The entities are a member of the model, so this hands out a borrowed handle that must not
// outlive the model. The location, shadow information and camera below work the same way.
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities) {
    const Model* object = as<Model>(model);
    SU_ENTER(object);
    return giveRef(entities, &object->entities);
}

SUResult SUModelGetLocation(SUModelRef model, SULocationRef* location) {
    const Model* object = as<Model>(model);
    SU_ENTER(object);
    return giveRef(location, &object->location);
}

SUResult SUModelGetShadowInfo(SUModelRef model, SUShadowInfoRef* shadow_info) {
    const Model* object = as<Model>(model);
    SU_ENTER(object);
    return giveRef(shadow_info, &object->shadowInfo);
}

SUResult SUModelGetCamera(SUModelRef model, SUCameraRef* camera) {
    const Model* object = as<Model>(model);
    SU_ENTER(object);
    return giveRef(camera, &object->camera);
}

// The active scene is optional: a model without one gives SU_ERROR_NO_DATA, which callers have to
// expect as a normal answer.
SUResult SUModelGetActiveScene(SUModelRef model, SUSceneRef* scene) {
    const Model* object = as<Model>(model);
    SU_ENTER(object);
    return giveRef(scene, object->activeScene);
}

// --- Counted lists

// The count and the getter of one counted list of an object.
#define SU_COUNTED_LIST(NumName, GetName, OwnerRef, OwnerType, member, ItemRef)                              \
    SUResult NumName(OwnerRef owner, size_t* count) {                                                        \
        const OwnerType* object = as<OwnerType>(owner);                                                      \
        SU_ENTER(object);                                                                                    \
        return countOf(object->member, count);                                                               \
    }                                                                                                        \
    SUResult GetName(OwnerRef owner, size_t len, ItemRef out[], size_t* count) {                             \
        const OwnerType* object = as<OwnerType>(owner);                                                      \
        SU_ENTER(object);                                                                                    \
        return copyList(object->member, len, out, count);                                                    \
    }

// Each line below defines two API functions. Callers ask the first for the size, allocate that
// many handles and pass them to the second. As __func__ expands inside the generated functions,
// failures can be injected into the count and the getter separately.
SU_COUNTED_LIST(SUModelGetNumComponentDefinitions, SUModelGetComponentDefinitions, SUModelRef, Model,
                componentDefinitions, SUComponentDefinitionRef)
SU_COUNTED_LIST(SUModelGetNumGroupDefinitions, SUModelGetGroupDefinitions, SUModelRef, Model,
                groupDefinitions, SUComponentDefinitionRef)
SU_COUNTED_LIST(SUModelGetNumScenes, SUModelGetScenes, SUModelRef, Model, scenes, SUSceneRef)
SU_COUNTED_LIST(SUEntitiesGetNumFaces, SUEntitiesGetFaces, SUEntitiesRef, Entities, faces, SUFaceRef)
SU_COUNTED_LIST(SUEntitiesGetNumInstances, SUEntitiesGetInstances, SUEntitiesRef, Entities, instances,
                SUComponentInstanceRef)
SU_COUNTED_LIST(SUEntitiesGetNumGroups, SUEntitiesGetGroups, SUEntitiesRef, Entities, groups, SUGroupRef)
SU_COUNTED_LIST(SUEntitiesGetNumImages, SUEntitiesGetImages, SUEntitiesRef, Entities, images, SUImageRef)
SU_COUNTED_LIST(SUFaceGetNumInnerLoops, SUFaceGetInnerLoops, SUFaceRef, Face, inner, SULoopRef)
SU_COUNTED_LIST(SULoopGetNumVertices, SULoopGetVertices, SULoopRef, Loop, vertices, SUVertexRef)

#undef SU_COUNTED_LIST

// --- Conversions

SUEntityRef SUFaceToEntity(SUFaceRef face) {
    return refTo<SUEntityRef>(as<Face>(face));
}
SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face) {
    return refTo<SUDrawingElementRef>(as<Face>(face));
}
// Goes through instanceOf, so a handle made by SUImageToComponentInstance converts as well.
SUEntityRef SUComponentInstanceToEntity(SUComponentInstanceRef instance) {
    return refTo<SUEntityRef>(instanceOf(instance));
}
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance) {
    return refTo<SUDrawingElementRef>(instanceOf(instance));
}
SUEntityRef SUGroupToEntity(SUGroupRef group) {
    return refTo<SUEntityRef>(as<Group>(group));
}
SUDrawingElementRef SUGroupToDrawingElement(SUGroupRef group) {
    return refTo<SUDrawingElementRef>(as<Group>(group));
}
SUEntityRef SUImageToEntity(SUImageRef image) {
    return refTo<SUEntityRef>(as<Image>(image));
}
SUDrawingElementRef SUImageToDrawingElement(SUImageRef image) {
    return refTo<SUDrawingElementRef>(as<Image>(image));
}
// The result still refers to an Image. The instance functions accept it only because they resolve
// their handle with instanceOf instead of asking for a ComponentInstance.
SUComponentInstanceRef SUImageToComponentInstance(SUImageRef image) {
    return refTo<SUComponentInstanceRef>(as<Image>(image));
}

// --- Drawing elements and layers

SUResult SUDrawingElementGetHidden(SUDrawingElementRef element, bool* hidden) {
    const DrawingElement* object = as<DrawingElement>(element);
    SU_ENTER(object);
    return give(hidden, object->hidden);
}

SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* layer) {
    const DrawingElement* object = as<DrawingElement>(element);
    SU_ENTER(object);
    return giveRef(layer, object->layer);
}

// An element without a material of its own gives SU_ERROR_NO_DATA. Nothing is inherited from a
// parent here; that is left to the caller.
SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material) {
    const DrawingElement* object = as<DrawingElement>(element);
    SU_ENTER(object);
    return giveRef(material, object->material);
}

SUResult SULayerGetName(SULayerRef layer, SUStringRef* name) {
    const Layer* object = as<Layer>(layer);
    SU_ENTER(object);
    return setString(name, object->name);
}

SUResult SULayerGetVisibility(SULayerRef layer, bool* visible) {
    const Layer* object = as<Layer>(layer);
    SU_ENTER(object);
    return give(visible, object->visible);
}

// --- Definitions, instances and groups

SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef definition, SUStringRef* name) {
    const Definition* object = as<Definition>(definition);
    SU_ENTER(object);
    return setString(name, object->name);
}

SUResult SUComponentDefinitionGetGuid(SUComponentDefinitionRef definition, SUStringRef* guid) {
    const Definition* object = as<Definition>(definition);
    SU_ENTER(object);
    return setString(guid, object->guid);
}

// The entities belong to the definition, so every instance placing it leads to the same ones, in
// the definition's own coordinates before the instance's transform.
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition, SUEntitiesRef* entities) {
    const Definition* object = as<Definition>(definition);
    SU_ENTER(object);
    return giveRef(entities, object->entities.get());
}

// Several instances may name the same definition; the handle is borrowed and its address can be
// used to recognise a definition already visited.
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance,
                                          SUComponentDefinitionRef* definition) {
    const Placement* object = instanceOf(instance);
    SU_ENTER(object);
    return giveRef(definition, object->definition);
}

SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* transform) {
    const Placement* object = instanceOf(instance);
    SU_ENTER(object);
    return give(transform, object->transform);
}

SUResult SUGroupGetDefinition(SUGroupRef group, SUComponentDefinitionRef* definition) {
    const Group* object = as<Group>(group);
    SU_ENTER(object);
    return giveRef(definition, object->definition);
}

SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* transform) {
    const Group* object = as<Group>(group);
    SU_ENTER(object);
    return give(transform, object->transform);
}

// --- Faces, loops, vertices and openings

SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop) {
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    return giveRef(loop, object->outer.get());
}

SUResult SUFaceGetNumOpenings(SUFaceRef face, size_t* count) {
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    return countOf(object->openings, count);
}

// Does not use copyList because the face stores openings as bare point lists. Each call builds a
// new Opening per entry, which the caller must release with SUOpeningRelease, and asking twice
// gives two separate sets.
SUResult SUFaceGetOpenings(SUFaceRef face, size_t len, SUOpeningRef openings[], size_t* count) {
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    SU_OUTPUT(count);
    if (len > 0) {
        SU_OUTPUT(openings);
    }
    const size_t copied = std::min(len, object->openings.size());
    for (size_t i = 0; i < copied; ++i) {
        auto opening = std::make_unique<Opening>();
        // The points are copied, so the opening does not depend on the face's list afterwards.
        opening->points = object->openings[i];
        openings[i] = refTo<SUOpeningRef>(opening.release());
    }
    *count = copied;
    return SU_ERROR_NONE;
}

// A face keeps its two sides in separate fields, and an unpainted side gives SU_ERROR_NO_DATA
// whatever the other side has.
SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material) {
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    return giveRef(material, object->material);
}

SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material) {
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    return giveRef(material, object->back);
}

SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position) {
    const Vertex* object = as<Vertex>(vertex);
    SU_ENTER(object);
    return give(position, object->position);
}

SUResult SUOpeningGetNumPoints(SUOpeningRef opening, size_t* count) {
    const Opening* object = as<Opening>(opening);
    SU_ENTER(object);
    return countOf(object->points, count);
}

// Copies the points by value, with the same rules for len and count as copyList: at most len
// points, and a null array only when len is 0.
SUResult SUOpeningGetPoints(SUOpeningRef opening, size_t len, SUPoint3D points[], size_t* count) {
    const Opening* object = as<Opening>(opening);
    SU_ENTER(object);
    SU_OUTPUT(count);
    if (len > 0) {
        SU_OUTPUT(points);
    }
    const size_t copied = std::min(len, object->points.size());
    std::copy_n(object->points.begin(), copied, points);
    *count = copied;
    return SU_ERROR_NONE;
}

SUResult SUOpeningRelease(SUOpeningRef* opening) {
    return release<Opening>(opening, __func__);
}

// --- Texture coordinates

SUResult SUFaceGetUVHelper(SUFaceRef face, bool front, bool back, SUTextureWriterRef writer,
                           SUUVHelperRef* helper) {
    (void)front;
    (void)back;
    (void)writer;
    // The side flags and the writer have no effect; the helper uses the texture of the front
    // material. It keeps plain pointers to the face and the texture, so it must not be used after
    // the model is released.
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    auto made = std::make_unique<UVHelper>();
    made->face = object;
    made->texture = textureOf(object->material);
    return create(helper, std::move(made));
}

SUResult SUFaceGetUVHelperWithTextureHandle(SUFaceRef face, bool front, bool back, SUTextureWriterRef writer,
                                            int32_t texture_handle, SUUVHelperRef* helper) {
    (void)front;
    (void)back;
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    const TextureWriter* textureWriter = as<TextureWriter>(writer);
    if (textureWriter == nullptr) {
        return SU_ERROR_INVALID_INPUT;
    }
    // The handle must be an id this writer gave out when loading. The texture found replaces the
    // one of the face's material, so its scale is what the coordinates are divided by.
    const auto texture = textureWriter->textures.find(texture_handle);
    if (texture == textureWriter->textures.end()) {
        return SU_ERROR_INVALID_INPUT;
    }
    auto made = std::make_unique<UVHelper>();
    made->face = object;
    made->texture = texture->second;
    return create(helper, std::move(made));
}

// Texture coordinates given by the model for the point, else the point projected onto the
// plane of the face's main axis, in repetitions of the texture (model units without texture).
SUResult SUUVHelperGetFrontUVQ(SUUVHelperRef helper, const SUPoint3D* point, SUUVQ* uvq) {
    const UVHelper* object = as<UVHelper>(helper);
    SU_ENTER(object);
    if (point == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    SU_OUTPUT(uvq);
    // Coordinates given by the model are returned as they stand, without dividing by the texture's
    // scale.
    for (const auto& [position, given] : object->face->uvq) {
        if (samePoint(position, *point)) {
            *uvq = given;
            return SU_ERROR_NONE;
        }
    }
    const SUVector3D n = faceNormal(*object->face);
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    double a = point->x, b = point->y;
    // Drops the axis along which the normal is largest, whatever its sign. A tie with z keeps the
    // x-y plane, and a tie between x and y drops x. For a wall facing along y, the point (2, 5, 3)
    // gives a = 2 and b = 3, which scales of 4 and 2 turn into (0.5, 1.5, 1).
    if (ax > az && ax >= ay) {
        a = point->y;
        b = point->z;
    } else if (ay > az && ay > ax) {
        b = point->z;
    }
    const double sScale = object->texture ? object->texture->sScale : 1.0;
    const double tScale = object->texture ? object->texture->tScale : 1.0;
    *uvq = SUUVQ{a / sScale, b / tScale, 1.0};
    return SU_ERROR_NONE;
}

SUResult SUUVHelperRelease(SUUVHelperRef* helper) {
    return release<UVHelper>(helper, __func__);
}

// --- Images

SUResult SUImageGetTransform(SUImageRef image, SUTransformation* transform) {
    const Image* object = as<Image>(image);
    SU_ENTER(object);
    return give(transform, object->transform);
}

// The size is returned as stored, without applying the transform from SUImageGetTransform.
SUResult SUImageGetDimensions(SUImageRef image, double* width, double* height) {
    const Image* object = as<Image>(image);
    SU_ENTER(object);
    SU_OUTPUT(width);
    SU_OUTPUT(height);
    *width = object->width;
    *height = object->height;
    return SU_ERROR_NONE;
}

SUResult SUImageGetFileName(SUImageRef image, SUStringRef* file_name) {
    const Image* object = as<Image>(image);
    SU_ENTER(object);
    return setString(file_name, object->fileName);
}

// --- Materials and textures

SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return setString(name, object->name);
}

SUResult SUMaterialGetType(SUMaterialRef material, SUMaterialType* type) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return give(type, object->type);
}

SUResult SUMaterialGetColor(SUMaterialRef material, SUColor* color) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return give(color, object->color);
}

// Returns the texture object whenever there is one, without looking at the material's type; the
// handle stays owned by the material.
SUResult SUMaterialGetTexture(SUMaterialRef material, SUTextureRef* texture) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return giveRef(texture, object->texture.get());
}

SUResult SUMaterialGetUseOpacity(SUMaterialRef material, bool* use_opacity) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return give(use_opacity, object->useOpacity);
}

// The value is returned even if the material does not use it, so callers need
// SUMaterialGetUseOpacity to know whether it applies.
SUResult SUMaterialGetOpacity(SUMaterialRef material, double* opacity) {
    const Material* object = as<Material>(material);
    SU_ENTER(object);
    return give(opacity, object->opacity);
}

SUResult SUTextureGetFileName(SUTextureRef texture, SUStringRef* file_name) {
    const Texture* object = as<Texture>(texture);
    SU_ENTER(object);
    return setString(file_name, object->fileName);
}

SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height) {
    const Texture* object = as<Texture>(texture);
    SU_ENTER(object);
    SU_OUTPUT(width);
    SU_OUTPUT(height);
    *width = static_cast<size_t>(object->width);
    *height = static_cast<size_t>(object->height);
    return SU_ERROR_NONE;
}

// --- Texture writer

SUResult SUTextureWriterCreate(SUTextureWriterRef* writer) {
    if (const SUResult failed = injectedFailure(nullptr, __func__); failed != SU_ERROR_NONE) {
        return failed;
    }
    return create(writer, std::make_unique<TextureWriter>());
}

SUResult SUTextureWriterRelease(SUTextureWriterRef* writer) {
    return release<TextureWriter>(writer, __func__);
}

// Both sides are loaded in one call, and an id of 0 means that the side has no texture. The checks
// all come before the first load, so a refused call leaves the writer as it was.
SUResult SUTextureWriterLoadFace(SUTextureWriterRef writer, SUFaceRef face, int32_t* front_id,
                                 int32_t* back_id) {
    TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    SU_OUTPUT(front_id);
    SU_OUTPUT(back_id);
    *front_id = textureWriter->loadTexture(textureOf(object->material));
    *back_id = textureWriter->loadTexture(textureOf(object->back));
    // Only the front id is recorded for the face, which is what
    // SUTextureWriterGetTextureIdForEntity later returns. With a textured back alone, that
    // function reports SU_ERROR_NO_DATA, while the face variant still finds the back.
    textureWriter->loaded[object] = *front_id;
    return SU_ERROR_NONE;
}

SUResult SUTextureWriterLoadEntity(SUTextureWriterRef writer, SUEntityRef entity, int32_t* id) {
    TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    const Object* object = as<Entity>(entity);
    SU_ENTER(object);
    SU_OUTPUT(id);
    // Refused before anything is recorded, so a later id query for this entity still reports it as
    // not loaded.
    if (!loadable(object)) {
        return SU_ERROR_INVALID_INPUT;
    }
    *id = textureWriter->loadTexture(textureOf(object));
    textureWriter->loaded[object] = *id;
    return SU_ERROR_NONE;
}

SUResult SUTextureWriterGetTextureIdForEntity(SUTextureWriterRef writer, SUEntityRef entity, int32_t* id) {
    const TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    const Object* object = as<Entity>(entity);
    SU_ENTER(object);
    SU_OUTPUT(id);
    // Two different answers: an entity never loaded into this writer is a caller's mistake and
    // gives SU_ERROR_GENERIC, while one loaded without a texture is recorded with 0 and gives
    // SU_ERROR_NO_DATA.
    const auto loaded = textureWriter->loaded.find(object);
    if (loaded == textureWriter->loaded.end()) {
        return SU_ERROR_GENERIC;
    }
    if (loaded->second == 0) {
        return SU_ERROR_NO_DATA;
    }
    *id = loaded->second;
    return SU_ERROR_NONE;
}

SUResult SUTextureWriterGetTextureIdForFace(SUTextureWriterRef writer, SUFaceRef face, bool front,
                                            int32_t* id) {
    const TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    const Face* object = as<Face>(face);
    SU_ENTER(object);
    SU_OUTPUT(id);
    // The record only shows that the face was loaded. The side's texture is then taken from its
    // material again and looked up in ids, because the record holds no back id.
    if (textureWriter->loaded.count(object) == 0) {
        return SU_ERROR_GENERIC;
    }
    const Texture* texture = textureOf(front ? object->material : object->back);
    if (texture == nullptr) {
        return SU_ERROR_NO_DATA;
    }
    *id = textureWriter->ids.at(texture);
    return SU_ERROR_NONE;
}

// Counts textures, not loads: two faces sharing one texture add a single entry.
SUResult SUTextureWriterGetNumTextures(SUTextureWriterRef writer, size_t* count) {
    const TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    return countOf(textureWriter->textures, count);
}

SUResult SUTextureWriterWriteTexture(SUTextureWriterRef writer, int32_t texture_id, const char* path,
                                     bool reduce_size) {
    (void)reduce_size;
    const TextureWriter* textureWriter = as<TextureWriter>(writer);
    SU_ENTER(textureWriter);
    if (path == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    // Only ids already given out by this writer can be written. A failure to write the file itself
    // is reported separately, as SU_ERROR_SERIALIZATION.
    const auto texture = textureWriter->textures.find(texture_id);
    if (texture == textureWriter->textures.end()) {
        return SU_ERROR_INVALID_INPUT;
    }
    return writeTextureImage(*texture->second, path) ? SU_ERROR_NONE : SU_ERROR_SERIALIZATION;
}

// --- Scenes and cameras

SUResult SUSceneGetName(SUSceneRef scene, SUStringRef* name) {
    const Scene* object = as<Scene>(scene);
    SU_ENTER(object);
    return setString(name, object->name);
}

SUResult SUSceneGetUseCamera(SUSceneRef scene, bool* use_camera) {
    const Scene* object = as<Scene>(scene);
    SU_ENTER(object);
    return give(use_camera, object->useCamera);
}

// Independent of SUSceneGetUseCamera: a stored camera is returned even when the scene does not use
// it, and a scene without one gives SU_ERROR_NO_DATA.
SUResult SUSceneGetCamera(SUSceneRef scene, SUCameraRef* camera) {
    const Scene* object = as<Scene>(scene);
    SU_ENTER(object);
    return giveRef(camera, object->camera.get());
}

SUResult SUCameraGetPerspective(SUCameraRef camera, bool* perspective) {
    const Camera* object = as<Camera>(camera);
    SU_ENTER(object);
    return give(perspective, object->perspective);
}

SUResult SUCameraGetOrientation(SUCameraRef camera, SUPoint3D* position, SUPoint3D* target,
                                SUVector3D* up_vector) {
    const Camera* object = as<Camera>(camera);
    SU_ENTER(object);
    SU_OUTPUT(position);
    SU_OUTPUT(target);
    SU_OUTPUT(up_vector);
    *position = object->eye;
    *target = object->target;
    *up_vector = object->up;
    return SU_ERROR_NONE;
}

SUResult SUCameraGetPerspectiveFrustumFOV(SUCameraRef camera, double* fov) {
    const Camera* object = as<Camera>(camera);
    SU_ENTER(object);
    SU_OUTPUT(fov);
    // The field of view exists only for perspective cameras and the height below only for parallel
    // ones, so for a given camera one of the two functions has data and the other reports
    // SU_ERROR_NO_DATA.
    if (!object->perspective) {
        return SU_ERROR_NO_DATA;
    }
    *fov = object->fov;
    return SU_ERROR_NONE;
}

SUResult SUCameraGetOrthographicFrustumHeight(SUCameraRef camera, double* height) {
    const Camera* object = as<Camera>(camera);
    SU_ENTER(object);
    SU_OUTPUT(height);
    if (object->perspective) {
        return SU_ERROR_NO_DATA;
    }
    *height = object->height;
    return SU_ERROR_NONE;
}

// --- Location and shadow information

SUResult SULocationGetLatLong(SULocationRef location, double* latitude, double* longitude) {
    const Location* object = as<Location>(location);
    SU_ENTER(object);
    SU_OUTPUT(latitude);
    SU_OUTPUT(longitude);
    *latitude = object->latitude;
    *longitude = object->longitude;
    return SU_ERROR_NONE;
}

SUResult SUShadowInfoGetValue(SUShadowInfoRef shadow_info, const char* key, SUTypedValueRef* value) {
    const ShadowInfo* object = as<ShadowInfo>(shadow_info);
    SU_ENTER(object);
    if (key == nullptr) {
        return SU_ERROR_NULL_POINTER_INPUT;
    }
    SU_OUTPUT(value);
    // The value is written into an object the caller made with SUTypedValueCreate, as with
    // strings. If the key is missing, that object keeps its previous value, so the result must be
    // checked before reading it.
    TypedValue* typed = as<TypedValue>(*value);
    if (typed == nullptr) {
        return SU_ERROR_INVALID_OUTPUT;
    }
    const auto found = object->values.find(key);
    if (found == object->values.end()) {
        return SU_ERROR_NO_DATA;
    }
    typed->value = found->second;
    return SU_ERROR_NONE;
}

// --- Typed values

SUResult SUTypedValueCreate(SUTypedValueRef* value) {
    if (const SUResult failed = injectedFailure(nullptr, __func__); failed != SU_ERROR_NONE) {
        return failed;
    }
    return create(value, std::make_unique<TypedValue>());
}

SUResult SUTypedValueRelease(SUTypedValueRef* value) {
    return release<TypedValue>(value, __func__);
}

SUResult SUTypedValueGetType(SUTypedValueRef value, SUTypedValueType* type) {
    const TypedValue* object = as<TypedValue>(value);
    SU_ENTER(object);
    return give(type, object->value.type);
}

SUResult SUTypedValueGetDouble(SUTypedValueRef value, double* out) {
    const TypedValue* object = as<TypedValue>(value);
    SU_ENTER(object);
    SU_OUTPUT(out);
    // No conversion between types: a time is not readable as a double, nor a double as a time.
    // Callers can ask SUTypedValueGetType first.
    if (object->value.type != SUTypedValueType_Double) {
        return SU_ERROR_NO_DATA;
    }
    *out = object->value.number;
    return SU_ERROR_NONE;
}

SUResult SUTypedValueGetTime(SUTypedValueRef value, int64_t* out) {
    const TypedValue* object = as<TypedValue>(value);
    SU_ENTER(object);
    SU_OUTPUT(out);
    if (object->value.type != SUTypedValueType_Time) {
        return SU_ERROR_NO_DATA;
    }
    *out = object->value.time;
    return SU_ERROR_NONE;
}

} // extern "C"

namespace sustandin {

// Gives each texture one id per writer and keeps two maps in step: ids finds the id of a texture,
// textures the texture of an id. Both hold plain pointers to textures of the model. Null gives 0,
// which the callers treat as no texture.
std::int32_t TextureWriter::loadTexture(const Texture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    const auto known = ids.find(texture);
    if (known != ids.end()) {
        return known->second;
    }
    // A texture may bring its own id, and then the counter does not move. With next at 5, a
    // texture without one gets 5 and next becomes 6; one bringing 40 gets 40 and next stays 6.
    // Loading the first again returns 5 from the map.
    const std::int32_t id = texture->writerId.value_or(next);
    if (!texture->writerId) {
        ++next;
    }
    ids[texture] = id;
    textures[id] = texture;
    return id;
}

} // namespace sustandin
