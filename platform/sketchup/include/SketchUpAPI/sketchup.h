// Our stand-in for the SketchUp C API: opening a model and reading its entities, definitions,
// faces and loops, materials and textures (with a texture writer that writes image files),
// layers, scenes and cameras, location and shadow information. Models are read from the
// stand-in's JSON model format (see the README); real .skp files cannot be read.
//
// Every object is named by a handle, a struct holding one pointer; SU_INVALID is the null
// handle. Handles obtained from a model belong to the model and stay valid until
// SUModelRelease. Objects made by a Create call (models, strings, typed values, texture
// writers), UV helpers and openings belong to the caller, who releases them with the matching
// Release call. Counted lists are read with the Num function followed by the getter, which
// copies at most `len` handles and tells how many it copied.
#pragma once

#include "SketchUpAPI/geometry.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SU_DEFINE_REF(name)                                                                                  \
    typedef struct {                                                                                         \
        void* ptr;                                                                                           \
    } name

SU_DEFINE_REF(SUModelRef);
SU_DEFINE_REF(SUEntitiesRef);
SU_DEFINE_REF(SUEntityRef);
SU_DEFINE_REF(SUDrawingElementRef);
SU_DEFINE_REF(SUComponentDefinitionRef);
SU_DEFINE_REF(SUComponentInstanceRef);
SU_DEFINE_REF(SUGroupRef);
SU_DEFINE_REF(SUFaceRef);
SU_DEFINE_REF(SULoopRef);
SU_DEFINE_REF(SUVertexRef);
SU_DEFINE_REF(SUOpeningRef);
SU_DEFINE_REF(SUImageRef);
SU_DEFINE_REF(SUMaterialRef);
SU_DEFINE_REF(SUTextureRef);
SU_DEFINE_REF(SUTextureWriterRef);
SU_DEFINE_REF(SUUVHelperRef);
SU_DEFINE_REF(SULayerRef);
SU_DEFINE_REF(SUSceneRef);
SU_DEFINE_REF(SUCameraRef);
SU_DEFINE_REF(SULocationRef);
SU_DEFINE_REF(SUShadowInfoRef);
SU_DEFINE_REF(SUTypedValueRef);
SU_DEFINE_REF(SUStringRef);

#undef SU_DEFINE_REF

#ifdef __cplusplus
#define SU_INVALID                                                                                           \
    { nullptr }
#else
#define SU_INVALID                                                                                           \
    { 0 }
#endif
#define SUIsValid(ref) ((ref).ptr != 0)
#define SUIsInvalid(ref) ((ref).ptr == 0)
#define SUSetInvalid(ref) ((ref).ptr = 0)

typedef enum {
    SUMaterialType_Colored = 0,
    SUMaterialType_Textured = 1,
    SUMaterialType_ColorizedTexture = 2
} SUMaterialType;

typedef enum {
    SUTypedValueType_Empty = 0,
    SUTypedValueType_Bool,
    SUTypedValueType_Int32,
    SUTypedValueType_Double,
    SUTypedValueType_String,
    SUTypedValueType_Time
} SUTypedValueType;

// --- Library lifetime: calls nest; each SUInitialize is matched by one SUTerminate.
void SUInitialize(void);
void SUTerminate(void);

// --- Strings (UTF-8).
SUResult SUStringCreate(SUStringRef* out);
SUResult SUStringRelease(SUStringRef* string);
// Length in bytes, without a terminating null.
SUResult SUStringGetUTF8Length(SUStringRef string, size_t* out_length);
// Copies at most char_array_byte_size - 1 bytes and a terminating null; out_number_of_chars_copied
// is the number of bytes copied without the null.
SUResult SUStringGetUTF8(SUStringRef string, size_t char_array_byte_size, char* out_char_array,
                         size_t* out_number_of_chars_copied);

// --- Models.
// SU_ERROR_SERIALIZATION when the file cannot be read, SU_ERROR_MODEL_INVALID when it is not a
// model of the stand-in's format (a real .skp file among others), SU_ERROR_MODEL_VERSION when
// it was written by a newer version of the format.
SUResult SUModelCreateFromFile(SUModelRef* model, const char* file_path);
SUResult SUModelRelease(SUModelRef* model);
SUResult SUModelGetEntities(SUModelRef model, SUEntitiesRef* entities);
SUResult SUModelGetNumComponentDefinitions(SUModelRef model, size_t* count);
SUResult SUModelGetComponentDefinitions(SUModelRef model, size_t len, SUComponentDefinitionRef definitions[],
                                        size_t* count);
SUResult SUModelGetNumGroupDefinitions(SUModelRef model, size_t* count);
SUResult SUModelGetGroupDefinitions(SUModelRef model, size_t len, SUComponentDefinitionRef definitions[],
                                    size_t* count);
SUResult SUModelGetLocation(SUModelRef model, SULocationRef* location);
SUResult SUModelGetShadowInfo(SUModelRef model, SUShadowInfoRef* shadow_info);
SUResult SUModelGetCamera(SUModelRef model, SUCameraRef* camera);
SUResult SUModelGetNumScenes(SUModelRef model, size_t* count);
SUResult SUModelGetScenes(SUModelRef model, size_t len, SUSceneRef scenes[], size_t* count);
// SU_ERROR_NO_DATA when the model has no active scene.
SUResult SUModelGetActiveScene(SUModelRef model, SUSceneRef* scene);

// --- Entities collections.
SUResult SUEntitiesGetNumFaces(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetFaces(SUEntitiesRef entities, size_t len, SUFaceRef faces[], size_t* count);
SUResult SUEntitiesGetNumInstances(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetInstances(SUEntitiesRef entities, size_t len, SUComponentInstanceRef instances[],
                                size_t* count);
SUResult SUEntitiesGetNumGroups(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetGroups(SUEntitiesRef entities, size_t len, SUGroupRef groups[], size_t* count);
SUResult SUEntitiesGetNumImages(SUEntitiesRef entities, size_t* count);
SUResult SUEntitiesGetImages(SUEntitiesRef entities, size_t len, SUImageRef images[], size_t* count);

// --- Conversions between the kinds of a handle (an invalid handle when the kind differs).
SUEntityRef SUFaceToEntity(SUFaceRef face);
SUDrawingElementRef SUFaceToDrawingElement(SUFaceRef face);
SUEntityRef SUComponentInstanceToEntity(SUComponentInstanceRef instance);
SUDrawingElementRef SUComponentInstanceToDrawingElement(SUComponentInstanceRef instance);
SUEntityRef SUGroupToEntity(SUGroupRef group);
SUDrawingElementRef SUGroupToDrawingElement(SUGroupRef group);
SUEntityRef SUImageToEntity(SUImageRef image);
SUDrawingElementRef SUImageToDrawingElement(SUImageRef image);
// An image is placed like a component instance of its own image definition.
SUComponentInstanceRef SUImageToComponentInstance(SUImageRef image);

// --- Drawing elements. SU_ERROR_NO_DATA when the element has no material.
SUResult SUDrawingElementGetHidden(SUDrawingElementRef element, bool* hidden);
SUResult SUDrawingElementGetLayer(SUDrawingElementRef element, SULayerRef* layer);
SUResult SUDrawingElementGetMaterial(SUDrawingElementRef element, SUMaterialRef* material);

// --- Layers.
SUResult SULayerGetName(SULayerRef layer, SUStringRef* name);
SUResult SULayerGetVisibility(SULayerRef layer, bool* visible);

// --- Component definitions, instances and groups.
SUResult SUComponentDefinitionGetName(SUComponentDefinitionRef definition, SUStringRef* name);
SUResult SUComponentDefinitionGetGuid(SUComponentDefinitionRef definition, SUStringRef* guid);
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionRef definition, SUEntitiesRef* entities);
SUResult SUComponentInstanceGetDefinition(SUComponentInstanceRef instance,
                                          SUComponentDefinitionRef* definition);
SUResult SUComponentInstanceGetTransform(SUComponentInstanceRef instance, SUTransformation* transform);
SUResult SUGroupGetDefinition(SUGroupRef group, SUComponentDefinitionRef* definition);
SUResult SUGroupGetTransform(SUGroupRef group, SUTransformation* transform);

// --- Faces, loops, vertices and openings. SU_ERROR_NO_DATA when a face has no outer loop or
// no front material.
SUResult SUFaceGetOuterLoop(SUFaceRef face, SULoopRef* loop);
SUResult SUFaceGetNumInnerLoops(SUFaceRef face, size_t* count);
SUResult SUFaceGetInnerLoops(SUFaceRef face, size_t len, SULoopRef loops[], size_t* count);
SUResult SUFaceGetNumOpenings(SUFaceRef face, size_t* count);
// Each opening handed out is released by the caller with SUOpeningRelease.
SUResult SUFaceGetOpenings(SUFaceRef face, size_t len, SUOpeningRef openings[], size_t* count);
SUResult SUFaceGetFrontMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SUFaceGetBackMaterial(SUFaceRef face, SUMaterialRef* material);
SUResult SULoopGetNumVertices(SULoopRef loop, size_t* count);
SUResult SULoopGetVertices(SULoopRef loop, size_t len, SUVertexRef vertices[], size_t* count);
SUResult SUVertexGetPosition(SUVertexRef vertex, SUPoint3D* position);
SUResult SUOpeningGetNumPoints(SUOpeningRef opening, size_t* count);
SUResult SUOpeningGetPoints(SUOpeningRef opening, size_t len, SUPoint3D points[], size_t* count);
SUResult SUOpeningRelease(SUOpeningRef* opening);

// --- Texture coordinates of a face. The helper is released by the caller.
SUResult SUFaceGetUVHelper(SUFaceRef face, bool front, bool back, SUTextureWriterRef writer,
                           SUUVHelperRef* helper);
SUResult SUFaceGetUVHelperWithTextureHandle(SUFaceRef face, bool front, bool back, SUTextureWriterRef writer,
                                            int32_t texture_handle, SUUVHelperRef* helper);
SUResult SUUVHelperGetFrontUVQ(SUUVHelperRef helper, const SUPoint3D* point, SUUVQ* uvq);
SUResult SUUVHelperRelease(SUUVHelperRef* helper);

// --- Images.
SUResult SUImageGetTransform(SUImageRef image, SUTransformation* transform);
// Width and height in model units.
SUResult SUImageGetDimensions(SUImageRef image, double* width, double* height);
SUResult SUImageGetFileName(SUImageRef image, SUStringRef* file_name);

// --- Materials and textures. SU_ERROR_NO_DATA when a material has no texture.
SUResult SUMaterialGetName(SUMaterialRef material, SUStringRef* name);
SUResult SUMaterialGetType(SUMaterialRef material, SUMaterialType* type);
SUResult SUMaterialGetColor(SUMaterialRef material, SUColor* color);
SUResult SUMaterialGetTexture(SUMaterialRef material, SUTextureRef* texture);
SUResult SUMaterialGetUseOpacity(SUMaterialRef material, bool* use_opacity);
SUResult SUMaterialGetOpacity(SUMaterialRef material, double* opacity);
SUResult SUTextureGetFileName(SUTextureRef texture, SUStringRef* file_name);
// Width and height in pixels.
SUResult SUTextureGetDimensions(SUTextureRef texture, size_t* width, size_t* height);

// --- Texture writer: numbers the textures of the elements loaded into it (1, 2, ... in the
// order of loading, one number per texture) and writes them as image files.
SUResult SUTextureWriterCreate(SUTextureWriterRef* writer);
SUResult SUTextureWriterRelease(SUTextureWriterRef* writer);
// Loads the textures of a face's front and back materials; an id is 0 for a side without one.
SUResult SUTextureWriterLoadFace(SUTextureWriterRef writer, SUFaceRef face, int32_t* front_id,
                                 int32_t* back_id);
// Loads the texture of an image, or of the material of a component instance or group; the id is
// 0 when the element has none.
SUResult SUTextureWriterLoadEntity(SUTextureWriterRef writer, SUEntityRef entity, int32_t* id);
// SU_ERROR_NO_DATA when the element has no texture, SU_ERROR_GENERIC when it was not loaded.
SUResult SUTextureWriterGetTextureIdForEntity(SUTextureWriterRef writer, SUEntityRef entity, int32_t* id);
SUResult SUTextureWriterGetTextureIdForFace(SUTextureWriterRef writer, SUFaceRef face, bool front,
                                            int32_t* id);
SUResult SUTextureWriterGetNumTextures(SUTextureWriterRef writer, size_t* count);
// Writes the texture's image to the path, in the format named by its extension (PNG when the
// extension names no format that can be written). SU_ERROR_INVALID_INPUT for an unknown id,
// SU_ERROR_SERIALIZATION when the file cannot be written.
SUResult SUTextureWriterWriteTexture(SUTextureWriterRef writer, int32_t texture_id, const char* path,
                                     bool reduce_size);

// --- Scenes and cameras.
SUResult SUSceneGetName(SUSceneRef scene, SUStringRef* name);
SUResult SUSceneGetUseCamera(SUSceneRef scene, bool* use_camera);
SUResult SUSceneGetCamera(SUSceneRef scene, SUCameraRef* camera);
SUResult SUCameraGetPerspective(SUCameraRef camera, bool* perspective);
SUResult SUCameraGetOrientation(SUCameraRef camera, SUPoint3D* position, SUPoint3D* target,
                                SUVector3D* up_vector);
// Field of view in degrees; SU_ERROR_NO_DATA for an orthographic camera.
SUResult SUCameraGetPerspectiveFrustumFOV(SUCameraRef camera, double* fov);
// Height in inches; SU_ERROR_NO_DATA for a perspective camera.
SUResult SUCameraGetOrthographicFrustumHeight(SUCameraRef camera, double* height);

// --- Location and shadow information.
SUResult SULocationGetLatLong(SULocationRef location, double* latitude, double* longitude);
// SU_ERROR_NO_DATA when the model has no value under the key.
SUResult SUShadowInfoGetValue(SUShadowInfoRef shadow_info, const char* key, SUTypedValueRef* value);

// --- Typed values.
SUResult SUTypedValueCreate(SUTypedValueRef* value);
SUResult SUTypedValueRelease(SUTypedValueRef* value);
SUResult SUTypedValueGetType(SUTypedValueRef value, SUTypedValueType* type);
// SU_ERROR_NO_DATA when the value holds another type.
SUResult SUTypedValueGetDouble(SUTypedValueRef value, double* out);
SUResult SUTypedValueGetTime(SUTypedValueRef value, int64_t* out);

#ifdef __cplusplus
}
#endif
