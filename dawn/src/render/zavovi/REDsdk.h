#pragma once

// The program's thin layer over the rendering kit: every kit call's return code passes through
// verifyHelper, kit objects are made here and held in owning pointers whose deleters go back
// through the kit, and the fixed material and light set-ups live here so that every manager
// sets a kit object up the same way.

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"
#include "RED/Types.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorin::foundation {
struct SourceLocation;
}

namespace RED {
class IImage2D;
class IImageCube;
class ILightShape;
class IMaterial;
class IMaterialControllerProperty;
class IResourceManager;
class IViewpointRenderList;
class IWindow;
class LayerSet;
class ShapePath;
class String;
struct WindowRenderInfo;
} // namespace RED

namespace quorin::dawn::zavovi {

namespace detail {

// Where a log line of this layer comes from: the layer's one source name, the function and line.
foundation::SourceLocation here(const char* function, std::uint32_t line);

// True when the kit answered success (0) or "nothing changed" (12). Any other code is logged
// with the call's source text and the kit's message for it; the caller goes on either way.
bool verifyHelper(RED_RC code, const char* callText);

// The kit's error callback: logs the kit's text and its message for the code.
void errorCallback(RED_RC code, const char* text, void* userData);

// The progress callback handed to long kit operations: logs the message with a percentage of
// one decimal (the fraction times 1000, truncated).
void progressCallback(const char* message, void* userData, float progress);

// The named controller property of a set-up material, or null (logged) when the material has
// no controller or the controller no such property.
RED::IMaterialControllerProperty* controllerProperty(RED::ObjectRef material, const char* name);

} // namespace detail

// Verifies a kit call with its own source text.
#define ZAVOVI_VERIFY(call) ::quorin::dawn::zavovi::detail::verifyHelper((call), #call)

// The kit's resource manager: the transaction state passed with every change, image and
// material deletion.
class ResourceManager {
public:
    // The kit's one resource manager. The first call installs the kit's error callback.
    static RED::IResourceManager* instance();
    // The state of the open transaction.
    static RED::State state();
    // Closes the open transaction.
    static bool endState();

    struct ImageDeleter {
        void operator()(RED::Object* image) const;
    };
    struct MaterialDeleter {
        void operator()(RED::Object* material) const;
    };
};

class REDFactory {
public:
    // Deletes any kit object through the kit factory in the current state.
    struct DefaultDeleter {
        void operator()(RED::Object* object) const;
    };

    // A new kit object of the class seen through interface I, or null (logged) when the kit
    // makes none or the object lacks the interface; a made object without the interface is
    // deleted again.
    template <class I> static std::unique_ptr<I, DefaultDeleter> create(unsigned int classID) {
        RED::Object* object = createObject(classID);
        if (object == nullptr) {
            return {};
        }
        I* typed = object->As<I>();
        if (typed == nullptr) {
            DefaultDeleter{}(object);
        }
        return std::unique_ptr<I, DefaultDeleter>(typed);
    }

private:
    static RED::Object* createObject(unsigned int classID);
};

template <class I> using KitPtr = std::unique_ptr<I, REDFactory::DefaultDeleter>;
using ImagePtr = std::unique_ptr<RED::IImage2D, ResourceManager::ImageDeleter>;
using ImageCubePtr = std::unique_ptr<RED::IImageCube, ResourceManager::ImageDeleter>;
using MaterialPtr = std::unique_ptr<RED::IMaterial, ResourceManager::MaterialDeleter>;

// New resources, null when the kit made none. A 2D image gets the id "ARTMaterialImage".
ImagePtr createImage2D();
ImageCubePtr createImageCube();
MaterialPtr createMaterial();

// A kit window drawing with the OpenGL context of `info` on the native window; null when the
// kit refuses (logged).
KitPtr<RED::IWindow> createWindow(void* nativeWindow, int width, int height,
                                  const RED::WindowRenderInfo& info);

// Render lists of a kit window; the window owns them. Null when absent or on failure.
RED::IViewpointRenderList* createVRL(RED::IWindow* window, int width, int height, RED::FORMAT format);
bool deleteVRL(RED::IWindow* window, RED::IViewpointRenderList* vrl);
RED::IViewpointRenderList* getVRL(RED::IWindow* window, int index);

// A layer set holding one layer.
RED::LayerSet layerSet(unsigned int layer);

// Changes a generic material in place: which 0 sets its diffuse and ambient colours to
// colors[0]; which 1 its opacity to one minus colors[1]. False for another `which` or when the
// material has no such property.
bool updateGenericMaterial(RED::ObjectRef material, int which, const std::array<RED::Color, 2>& colors);

// The parameters of the flat generic material of the wireframe and overlay views.
struct GenericMaterialSetup {
    RED::Color emissiveColor{0.0};
    double emissiveIntensity = 0.0;
    RED::ObjectRef emissiveTexture = nullptr;
    RED::Matrix matrix;
    RED::Color ambientColor{0.0};
    RED::Color diffuseColor{0.0};
    RED::Color opacityColor = RED::Color::WHITE;
};
bool setupGenericMaterial(RED::IMaterial* material, const GenericMaterialSetup& setup);

// The parameters of the realistic material of the document's materials.
struct RealisticMaterialSetup {
    RED::Color diffuse{0.0};
    RED::ObjectRef diffuseTexture = nullptr;
    RED::Matrix matrix;
    RED::Color reflection{0.0};
    RED::ObjectRef reflectionTexture = nullptr;
    RED::Color transmission{0.0};
    RED::ObjectRef transmissionTexture = nullptr;
    double ior = 1.0;
    RED::ObjectRef iorTexture = nullptr;
    double glossiness = 0.0;
    RED::ObjectRef glossinessTexture = nullptr;
    RED::ObjectRef bumpTexture = nullptr;
};
bool setupRealisticMaterial(RED::IMaterial* material, const RealisticMaterialSetup& setup);

// A sky light of the physical daylight model for a sun in that (kit-space, towards the sun)
// direction, casting shadows; null when the kit makes no light.
KitPtr<RED::ILightShape> createSkyLight(const RED::Vector3& sunDirection);
// The sky of a sky light as a spherical float texture `width` pixels wide; null on failure.
ImagePtr createPhysicalSkyTexture(RED::ILightShape* sky, int width);

// The accumulated matrix of a picked shape path (leaf space to world space).
RED::Matrix pathMatrix(const RED::ShapePath& path);

} // namespace quorin::dawn::zavovi
