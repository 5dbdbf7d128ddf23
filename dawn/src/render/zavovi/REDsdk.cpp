/*
 * Wraps the kit's factory and resource manager: it creates and deletes kit objects, sets up
 * materials and the sky light, and turns kit return codes into log entries and booleans. Nearly
 * every kit call goes through `verifyHelper`, and edits take their state from
 * `ResourceManager::state`. Asking for the resource manager also installs the error callback,
 * which is why a window is created only after that request. Objects come back in owning pointers
 * whose deleters match the way they were made, except viewpoint render lists, which are plain
 * pointers to be given back through `deleteVRL`.
 */
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include "foundation/diagnostics/Log.h"

#include <fmt/format.h>

#include <mutex>
#include <string>

namespace quorin::dawn::zavovi {

namespace detail {

// Callers name the function and line themselves, so the logged location is a fixed label that does
// not follow edits to the code.
foundation::SourceLocation here(const char* function, std::uint32_t line) {
    return {"dawn/src/render/zavovi/REDsdk", function, line};
}

// RED_NOTHING_CHANGED counts as success, so setting a property to the value it already has is
// neither logged nor reported as a failure. For other codes the kit's message is fetched and
// logged together with the text of the call, and the false result lets callers test the call
// directly.
bool verifyHelper(RED_RC code, const char* callText) {
    if (code == RED_OK || code == RED_NOTHING_CHANGED) {
        return true;
    }
    RED::String message;
    // The lookup of the message is itself verified, so if it fails, that failure is logged under
    // its own call text before the original one.
    verifyHelper(RED::GetREDErrorMessage(message, code), "RED::GetREDErrorMessage(msg, code)");
    foundation::log(here("zavovi::detail::verifyHelper", 50),
                    fmt::format("REDsdk verification failed {} with error:\n{}", callText, message.ToUTF8()));
    return false;
}

// Matches the signature the kit expects of an error callback and is installed by
// ResourceManager::instance with null user data. A null text is logged as an empty one, since it
// could not be formatted as a string.
void errorCallback(RED_RC code, const char* text, void* /*userData*/) {
    RED::String message;
    RED::GetREDErrorMessage(message, code);
    foundation::log(here("zavovi::detail::errorCallback", 28),
                    fmt::format("{}: {}", text != nullptr ? text : "", message.ToUTF8()));
}

void progressCallback(const char* message, void* /*userData*/, float progress) {
    // Takes progress as a fraction of 1 and cuts it to tenths of a percent without rounding:
    // 0.4567 gives 456, logged as "45.6%", and 1.0 gives "100.0%".
    const auto permille = static_cast<int>(progress * 1000.0f);
    foundation::log(
        here("zavovi::detail::progressCallback", 37),
        fmt::format("{}: {}.{}%", message != nullptr ? message : "", permille / 10, permille % 10));
}

// Goes from the resource manager to the material's controller and from there to the named
// property. Each step tolerates a null from the one before, and two checks tell the cases apart in
// the log: the first fails when there is no controller, the second when the controller or the
// property does not have the expected type or the property is missing. Callers get null in both
// cases.
RED::IMaterialControllerProperty* controllerProperty(RED::ObjectRef material, const char* name) {
    RED::IResourceManager* resources = ResourceManager::instance();
    RED::Object* controller = resources != nullptr ? resources->GetMaterialController(material) : nullptr;
    if (!foundation::verify(controller != nullptr, here("zavovi::detail::controllerProperty", 66),
                            "controller.get()")) {
        return nullptr;
    }
    auto* typedController = controller->As<RED::IMaterialController>();
    RED::Object* property =
        typedController != nullptr ? typedController->GetProperty(RED::String(name)) : nullptr;
    auto* typedProperty = property != nullptr ? property->As<RED::IMaterialControllerProperty>() : nullptr;
    if (!foundation::verify(typedProperty != nullptr, here("zavovi::detail::controllerProperty", 68),
                            "controllerProperty")) {
        return nullptr;
    }
    return typedProperty;
}

} // namespace detail

// Every call asks the factory again and may return null, so callers check the result before using
// it.
RED::IResourceManager* ResourceManager::instance() {
    RED::Object* object = RED::Factory::CreateInstance(RED::CID_ResourceManager);
    RED::IResourceManager* resources = object != nullptr ? object->As<RED::IResourceManager>() : nullptr;
    // Installed once, before the first kit window can exist: every window is made after the
    // resource manager has been asked for.
    static std::once_flag callbackInstalled;
    if (resources != nullptr) {
        // The flag is only used up once a resource manager exists, so a call that got none leaves
        // the installation to a later one. A failed installation is logged but not repeated,
        // because call_once only retries after an exception. Nothing inside the lambda may call
        // instance(), as entering call_once again on the same flag would deadlock.
        std::call_once(callbackInstalled, [resources] {
            detail::verifyHelper(resources->SetErrorCallback(&detail::errorCallback, nullptr),
                                 "resourceManager->SetErrorCallback(errorCallback, nullptr)");
        });
    }
    return resources;
}

// Asks for the state afresh on each call instead of keeping it. Without a resource manager it
// returns a default state, so callers need no null check.
RED::State ResourceManager::state() {
    RED::IResourceManager* resources = instance();
    return resources != nullptr ? resources->GetState() : RED::State();
}

bool ResourceManager::endState() {
    RED::IResourceManager* resources = instance();
    if (resources == nullptr) {
        return false;
    }
    return detail::verifyHelper(resources->EndState(), "as<RED::IResourceManager>()->EndState()");
}

// Images are created by the resource manager and must be deleted by it, not through the factory.
// The deletion is part of the state that is current when the last holder lets go, not of the one
// the image was created in.
void ResourceManager::ImageDeleter::operator()(RED::Object* image) const {
    RED::IResourceManager* resources = instance();
    if (image == nullptr || resources == nullptr) {
        return;
    }
    detail::verifyHelper(resources->DeleteImage(image, state()),
                         "as<RED::IResourceManager>()->DeleteImage(ptr, state())");
}

// The counterpart for materials, which are also created and deleted by the resource manager.
void ResourceManager::MaterialDeleter::operator()(RED::Object* material) const {
    RED::IResourceManager* resources = instance();
    if (material == nullptr || resources == nullptr) {
        return;
    }
    detail::verifyHelper(resources->DeleteMaterial(material, state()),
                         "as<RED::IResourceManager>()->DeleteMaterial(ptr, state())");
}

// For objects made directly by the factory, such as lights and windows; images and materials have
// their own deleters above.
void REDFactory::DefaultDeleter::operator()(RED::Object* object) const {
    if (object == nullptr) {
        return;
    }
    detail::verifyHelper(RED::Factory::DeleteInstance(object, ResourceManager::state()),
                         "RED::Factory::DeleteInstance(object, state)");
}

// A failed creation is logged here, but the null is still returned, so callers must test for it.
RED::Object* REDFactory::createObject(unsigned int classID) {
    RED::Object* object = RED::Factory::CreateInstance(classID);
    foundation::verify(object != nullptr, QUORIN_HERE, "RED::Factory::CreateInstance(classID)");
    return object;
}

ImagePtr createImage2D() {
    RED::IResourceManager* resources = ResourceManager::instance();
    RED::Object* object = nullptr;
    // The conditions run in order: the manager is tested before it is used, and the object is
    // tested even after a successful code because it is dereferenced below.
    if (resources == nullptr ||
        !detail::verifyHelper(resources->CreateImage2D(object, ResourceManager::state()),
                              "as<RED::IResourceManager>()->CreateImage2D(object, state())") ||
        object == nullptr) {
        return {};
    }
    ImagePtr image(object->As<RED::IImage2D>());
    if (!image) {
        // The cast gave null, so the smart pointer holds nothing and would not free the object. It
        // has to be deleted by hand or it would leak.
        ResourceManager::ImageDeleter{}(object);
        return {};
    }
    // Every 2D image made here gets the same ID, so the ID cannot be used to tell two images
    // apart. A failure is logged and the image is still returned.
    detail::verifyHelper(image->SetID(RED::String("ARTMaterialImage")), "image->SetID(\"ARTMaterialImage\")");
    return image;
}

// Follows the same steps as createImage2D but assigns no ID. After a failed cast the object is
// deleted and the empty pointer is returned.
ImageCubePtr createImageCube() {
    RED::IResourceManager* resources = ResourceManager::instance();
    RED::Object* object = nullptr;
    if (resources == nullptr ||
        !detail::verifyHelper(resources->CreateImageCube(object, ResourceManager::state()),
                              "as<RED::IResourceManager>()->CreateImageCube(object, state())") ||
        object == nullptr) {
        return {};
    }
    ImageCubePtr image(object->As<RED::IImageCube>());
    if (!image) {
        ResourceManager::ImageDeleter{}(object);
    }
    return image;
}

// The material comes back without any set-up; setupGenericMaterial or setupRealisticMaterial fills
// it in. The object is deleted by hand if it does not offer the material interface.
MaterialPtr createMaterial() {
    RED::IResourceManager* resources = ResourceManager::instance();
    RED::Object* object = nullptr;
    if (resources == nullptr ||
        !detail::verifyHelper(resources->CreateMaterial(object, ResourceManager::state()),
                              "as<RED::IResourceManager>()->CreateMaterial(object, state())") ||
        object == nullptr) {
        return {};
    }
    MaterialPtr material(object->As<RED::IMaterial>());
    if (!material) {
        ResourceManager::MaterialDeleter{}(object);
    }
    return material;
}

KitPtr<RED::IWindow> createWindow(void* nativeWindow, int width, int height,
                                  const RED::WindowRenderInfo& info) {
    // The error callback must be in place before the first kit window exists.
    ResourceManager::instance();
    RED_RC rc = RED_OK;
    RED::Object* object = RED::Factory::CreateREDWindow(nativeWindow, width, height, info, rc);
    // The code is only logged. Whether there is a window is decided by the object, so a window
    // returned along with an error code is still used.
    detail::verifyHelper(rc, "rc");
    if (object == nullptr) {
        return {};
    }
    KitPtr<RED::IWindow> window(object->As<RED::IWindow>());
    if (!window) {
        REDFactory::DefaultDeleter{}(object);
    }
    return window;
}

// The result is a plain pointer that nothing here deletes; deleteVRL gives it back and needs the
// same window. Success is judged by the returned object, while the code only goes to the log.
RED::IViewpointRenderList* createVRL(RED::IWindow* window, int width, int height, RED::FORMAT format) {
    if (window == nullptr) {
        return nullptr;
    }
    RED::Object* object = nullptr;
    const RED::State state = ResourceManager::state();
    detail::verifyHelper(window->CreateVRL(object, width, height, format, true, state),
                         "window->CreateVRL(object, width, height, format, true, state)");
    return object != nullptr ? object->As<RED::IViewpointRenderList>() : nullptr;
}

// A null window or list gives false without a log entry, so false alone does not mean that the kit
// refused.
bool deleteVRL(RED::IWindow* window, RED::IViewpointRenderList* vrl) {
    if (window == nullptr || vrl == nullptr) {
        return false;
    }
    const RED::State state = ResourceManager::state();
    return detail::verifyHelper(window->DeleteVRL(vrl, state), "window->DeleteVRL(vrl, state)");
}

// The index goes to the kit unchecked; a failure is logged, and null is returned when the kit
// gives no object.
RED::IViewpointRenderList* getVRL(RED::IWindow* window, int index) {
    if (window == nullptr) {
        return nullptr;
    }
    RED::Object* object = nullptr;
    detail::verifyHelper(window->GetVRL(object, index), "window->GetVRL(object, index)");
    return object != nullptr ? object->As<RED::IViewpointRenderList>() : nullptr;
}

// Adds the layer to a default-constructed set. If that fails, it is logged and the set is returned
// as it stands.
RED::LayerSet layerSet(unsigned int layer) {
    RED::LayerSet layers;
    detail::verifyHelper(layers.AddLayer(layer), "layerSet.AddLayer(layer)");
    return layers;
}

// Edits single properties of an existing generic material instead of setting it up again. `which`
// picks both the entry of `colors` and the properties it goes to: 0 the main colour, 1 the
// transparency. Any other value changes nothing and returns false.
bool updateGenericMaterial(RED::ObjectRef material, int which, const std::array<RED::Color, 2>& colors) {
    const RED::State state = ResourceManager::state();
    const auto setColor = [&](const char* name, const RED::Color& color) {
        // A missing controller or property has already been logged by the lookup, so here it only
        // turns the result into false.
        RED::IMaterialControllerProperty* property = detail::controllerProperty(material, name);
        return property != nullptr &&
               detail::verifyHelper(property->SetColor(color, state), "property->SetColor(color, state)");
    };
    switch (which) {
    case 0: {
        // Both calls are made before their results are combined. Joining them directly with &&
        // would skip the ambient colour whenever the diffuse one failed.
        const bool diffuse = setColor("Diffuse color", colors[0]);
        const bool ambient = setColor("Ambient color", colors[0]);
        return diffuse && ambient;
    }
    case 1: {
        const RED::Color& c = colors[1];
        // The second colour is a transparency, but the property holds an opacity, so each channel
        // is inverted: 0.25 becomes 0.75. Callers must not invert it beforehand.
        return setColor("Opacity color", RED::Color(1.0 - c.R, 1.0 - c.G, 1.0 - c.B, 1.0));
    }
    default:
        return false;
    }
}

// Of the textures, only the emissive one and its matrix come from the setup; the other texture
// arguments are null with identity matrices. The opacity colour is passed on as it is, so unlike
// in updateGenericMaterial the caller must already have turned transparency into opacity.
bool setupGenericMaterial(RED::IMaterial* ptr, const GenericMaterialSetup& setup) {
    if (ptr == nullptr) {
        return false;
    }
    const RED::Color emissiveColor = setup.emissiveColor;
    const double emissiveIntensity = setup.emissiveIntensity;
    const RED::ObjectRef emissiveTexture = setup.emissiveTexture;
    const RED::Matrix& matrix = setup.matrix;
    const RED::Color& ambientColor = setup.ambientColor;
    const RED::Color& diffuseColor = setup.diffuseColor;
    const RED::Color& opacityColor = setup.opacityColor;
    return ZAVOVI_VERIFY(ptr->SetupGenericMaterial(
        true, false, emissiveColor * emissiveIntensity, emissiveTexture, matrix, RED::MESH_CHANNEL::MCL_TEX0,
        ambientColor, nullptr, RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0, diffuseColor, nullptr,
        RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0, RED::Color::BLACK, nullptr, RED::Matrix::IDENTITY,
        RED::MESH_CHANNEL::MCL_TEX0, 0.0f, RED::Color::BLACK, nullptr, RED::Matrix::IDENTITY,
        RED::MESH_CHANNEL::MCL_TEX0, 0.0, false, false, nullptr, RED::Matrix::IDENTITY, 0.0, false,
        opacityColor, nullptr, RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0, 0.0f, nullptr,
        RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0, RED::MESH_CHANNEL::MCL_TEX0,
        &RED::LayerSet::ALL_LAYERS, nullptr, zavovi::ResourceManager::instance(),
        zavovi::ResourceManager::state()));
}

// The setup's texture matrix applies to the diffuse, reflection, transmission and bump textures.
// The textures for the index of refraction and the glossiness get an identity matrix, so offset,
// rotation and scale do not move them.
bool setupRealisticMaterial(RED::IMaterial* ptr, const RealisticMaterialSetup& setup) {
    if (ptr == nullptr) {
        return false;
    }
    const RED::Color& diffuse = setup.diffuse;
    const RED::ObjectRef diffuseTexture = setup.diffuseTexture;
    const RED::Matrix& matrix = setup.matrix;
    const RED::Color& reflection = setup.reflection;
    const RED::ObjectRef reflectionTexture = setup.reflectionTexture;
    const RED::Color& transmission = setup.transmission;
    const RED::ObjectRef transmissionTexture = setup.transmissionTexture;
    const double ior = setup.ior;
    const RED::ObjectRef iorTexture = setup.iorTexture;
    // Glossiness is a single number but the kit takes a colour, so the same value is used for all
    // three channels below.
    const auto glossiness = static_cast<float>(setup.glossiness);
    const RED::ObjectRef glossinessTexture = setup.glossinessTexture;
    const RED::ObjectRef bumpTexture = setup.bumpTexture;
    return ZAVOVI_VERIFY(ptr->SetupRealisticMaterial(
        true, false, diffuse, diffuseTexture, matrix, RED::MESH_CHANNEL::MCL_TEX0, reflection,
        reflectionTexture, matrix, RED::MESH_CHANNEL::MCL_TEX0, RED::Color::BLACK, 0.0, false, false, nullptr,
        RED::Matrix::IDENTITY, transmission, transmissionTexture, matrix, RED::MESH_CHANNEL::MCL_TEX0, 0.0,
        nullptr, RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0,
        (ior != 0.0) ? static_cast<float>(ior) : 1.0f, iorTexture, RED::Matrix::IDENTITY,
        RED::MESH_CHANNEL::MCL_TEX0, RED::Color::WHITE, 1.0, false, false,
        RED::Color{glossiness, glossiness, glossiness}, glossinessTexture, RED::Matrix::IDENTITY,
        RED::MESH_CHANNEL::MCL_TEX0, 0.0, nullptr, RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0,
        bumpTexture, matrix, RED::MESH_CHANNEL::MCL_TEX0, RED::MESH_CHANNEL::MCL_TEX0, 0.0, 0.0, nullptr,
        RED::Matrix::IDENTITY, RED::MESH_CHANNEL::MCL_TEX0, nullptr, &RED::LayerSet::ALL_LAYERS,
        zavovi::ResourceManager::instance(), zavovi::ResourceManager::state()));
}

// Activates the light, makes it cast shadows and gives it the physical sky model. An empty pointer
// means that the light could not be created. Single settings that fail are logged and do not stop
// the rest.
KitPtr<RED::ILightShape> createSkyLight(const RED::Vector3& sunDirection) {
    KitPtr<RED::ILightShape> light = REDFactory::create<RED::ILightShape>(RED::CID_LightShape);
    if (!light) {
        return light;
    }
    const RED::State state = ResourceManager::state();
    ZAVOVI_VERIFY(light->SetRenderMode(RED::RM_ACTIVATED, 1, state));
    ZAVOVI_VERIFY(light->SetShadowBias(0.1, state));
    ZAVOVI_VERIFY(light->SetRenderMode(RED::RM_SHADOW_CASTER, 1, state));
    auto* sky = light->As<RED::ISkyLightShape>();
    if (sky == nullptr) {
        foundation::verify(false, QUORIN_HERE, "light->As<RED::ISkyLightShape>()");
        // The light is still returned here, already activated and casting shadows but without a
        // sky model, so a non-null result does not prove that the model was set.
        return light;
    }
    // The model takes two directions, and they are always opposite: the one given and its
    // negative.
    ZAVOVI_VERIFY(sky->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, sunDirection, 1.0, 1.0,
                                        -sunDirection, 1.0, 1.0, 0.0, 0.7, state));
    return light;
}

// Expects a light that offers the sky interface, such as one from createSkyLight. A null light or
// one of another type gives an empty image without a log entry.
ImagePtr createPhysicalSkyTexture(RED::ILightShape* light, int width) {
    auto* sky = light != nullptr ? light->As<RED::ISkyLightShape>() : nullptr;
    if (sky == nullptr) {
        return {};
    }
    RED::Object* texture = nullptr;
    const RED::State state = ResourceManager::state();
    ZAVOVI_VERIFY(sky->CreatePhysicalSkyTexture(texture, false, width, false, true, false, state));
    if (texture == nullptr) {
        return {};
    }
    // From here the image pointer owns the texture and deletes it through the resource manager. As
    // in createImage2D, a failed cast leaves the raw object to be deleted by hand.
    ImagePtr image(texture->As<RED::IImage2D>());
    if (!image) {
        ResourceManager::ImageDeleter{}(texture);
    }
    return image;
}

// A failure is only logged, and the matrix is returned anyway, so the result does not tell the
// caller whether the path could be evaluated.
RED::Matrix pathMatrix(const RED::ShapePath& path) {
    RED::Matrix matrix;
    ZAVOVI_VERIFY(path.GetPathMatrix(matrix));
    return matrix;
}

} // namespace quorin::dawn::zavovi
