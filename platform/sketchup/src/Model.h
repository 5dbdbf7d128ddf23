// The objects behind the stand-in's handles. A model owns everything read from its file; the
// objects a caller creates (strings, typed values, writers, helpers, openings) are owned by the
// caller's handle until released.
#pragma once

#include "SketchUpAPI/sketchup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sustandin {

// Root of every object; carries the calls that fail on this object (the model file's "fail").
struct Object {
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::map<std::string, SUResult> failures;
};

struct Layer : Object {
    std::string name;
    bool visible = true;
};

struct Texture : Object {
    std::string fileName;
    int width = 1;
    int height = 1;
    // The pixels, width * height * 4 bytes, top row first, when the model gives them; else
    // every pixel is `fill`, and no pixel is held until the texture is written.
    std::vector<std::uint8_t> rgba;
    SUColor fill{255, 255, 255, 255};
    double sScale = 1.0;                  // model units covered by one repetition along u
    double tScale = 1.0;                  // ... along v
    std::optional<std::int32_t> writerId; // the id the texture writer gives, when forced
};

struct Material : Object {
    std::string name;
    SUMaterialType type = SUMaterialType_Colored;
    SUColor color{255, 255, 255, 255};
    bool useOpacity = false;
    double opacity = 1.0;
    std::unique_ptr<Texture> texture;
};

struct Entities;

struct Definition : Object {
    Definition();
    ~Definition() override;
    std::string name;
    std::string guid;
    bool isGroup = false;
    std::unique_ptr<Entities> entities;
};

struct Entity : Object {};

struct DrawingElement : Entity {
    Layer* layer = nullptr;
    bool hidden = false;
    Material* material = nullptr;
};

struct Vertex : Entity {
    SUPoint3D position{};
};

struct Loop : Entity {
    std::vector<std::unique_ptr<Vertex>> vertices;
};

struct Face : DrawingElement {
    std::unique_ptr<Loop> outer; // null: the face has no outer loop
    std::vector<std::unique_ptr<Loop>> inner;
    std::vector<std::vector<SUPoint3D>> openings;
    Material* back = nullptr;
    // Texture coordinates given by the model file for points of the face (exact positions).
    std::vector<std::pair<SUPoint3D, SUUVQ>> uvq;
};

// A drawing element placed by a definition and a transform: instance, group or image.
struct Placement : DrawingElement {
    Definition* definition = nullptr;
    SUTransformation transform{};
};

struct ComponentInstance : Placement {};
struct Group : Placement {};

struct Image : Placement {
    std::string fileName;
    double width = 0.0;
    double height = 0.0;
    std::unique_ptr<Texture> texture;
    std::unique_ptr<Definition> ownDefinition; // the image definition, named after the image
};

struct Entities : Object {
    std::vector<std::unique_ptr<Face>> faces;
    std::vector<std::unique_ptr<ComponentInstance>> instances;
    std::vector<std::unique_ptr<Group>> groups;
    std::vector<std::unique_ptr<Image>> images;
};

struct Camera : Object {
    SUPoint3D eye{0.0, -100.0, 50.0};
    SUPoint3D target{0.0, 0.0, 0.0};
    SUVector3D up{0.0, 0.0, 1.0};
    bool perspective = true;
    double fov = 35.0;
    double height = 100.0;
};

struct Scene : Object {
    std::string name;
    bool useCamera = true;
    std::unique_ptr<Camera> camera;
};

// The content of a typed value.
struct Value {
    SUTypedValueType type = SUTypedValueType_Empty;
    bool boolean = false;
    std::int32_t int32 = 0;
    double number = 0.0;
    std::int64_t time = 0;
    std::string text;
};

struct TypedValue : Object {
    TypedValue();
    ~TypedValue() override;
    Value value;
};

// Values are copied into the caller's typed value on every read.
struct ShadowInfo : Object {
    std::map<std::string, Value> values;
};

struct Location : Object {
    double latitude = 0.0;
    double longitude = 0.0;
};

struct Model : Object {
    Model();
    ~Model() override;
    std::vector<std::unique_ptr<Layer>> layers; // "Layer0" first
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Definition>> componentDefinitions;
    std::vector<std::unique_ptr<Definition>> groupDefinitions;
    Entities entities;
    Location location;
    ShadowInfo shadowInfo;
    Camera camera;
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* activeScene = nullptr;
};

// --- Objects the caller owns.

struct String : Object {
    String();
    ~String() override;
    std::string text;
};

struct TextureWriter : Object {
    TextureWriter();
    ~TextureWriter() override;
    std::int32_t loadTexture(const Texture* texture);

    std::map<std::int32_t, const Texture*> textures;
    std::map<const Texture*, std::int32_t> ids;
    std::map<const Object*, std::int32_t> loaded; // loaded elements (faces: front side)
    std::int32_t next = 1;
};

struct UVHelper : Object {
    UVHelper();
    ~UVHelper() override;
    const Face* face = nullptr;
    const Texture* texture = nullptr; // null: coordinates in model units
};

struct Opening : Object {
    Opening();
    ~Opening() override;
    std::vector<SUPoint3D> points;
};

// Reads a model file; the result names why it could not.
SUResult readModel(const char* path, std::unique_ptr<Model>& model);

// The result whose name is given ("SU_ERROR_NO_DATA").
std::optional<SUResult> resultNamed(const std::string& name);

// Writes the texture's pixels as an image file in the format named by the path's extension.
bool writeTextureImage(const Texture& texture, const char* path);

// --- Process-wide state of the stand-in.

// The failure injected for a function, on the object or for every call; SU_ERROR_NONE if none.
SUResult injectedFailure(const Object* object, const char* function);
// Counts the caller-owned objects alive (their constructors and destructors call these).
void countCreated();
void countReleased();

} // namespace sustandin
