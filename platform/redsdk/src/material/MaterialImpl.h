/*
 * Declares the material object, the parameter block it holds and the small objects that edit its
 * colours by name. The set-up calls replace the MaterialData as a whole, readers get it through
 * data(), and version() lets a reader notice that a copy it took is out of date. Ownership runs
 * downwards, from material to controller to properties, while each of the lower objects keeps a
 * raw pointer back to the material. The colours themselves live only in the MaterialData.
 */
#pragma once

#include "RED/IMaterial.h"
#include "RED/LayerSet.h"
#include "core/Registry.h"

#include <array>
#include <memory>

namespace RED::detail {

class Image2DImpl;
class MaterialControllerImpl;

// One texture of a material with its transform and the texture coordinate channel it uses. An
// empty image handle means that no texture was given, and the matrix and channel then carry no
// information.
struct TextureSlot {
    Handle<Image2DImpl> image;
    Matrix matrix;
    int uv = MCL_TEX0;
};

// None lasts until the first successful set-up call. Editing a colour through the controller does
// not change the model.
enum class MaterialModel { None, Generic, Realistic };

// The parameters of a set-up material, as the renderers read them.
struct MaterialData {
    // These defaults matter beyond an unset material: each set-up call fills only the fields its
    // model has, and the rest keep the values given here.
    MaterialModel model = MaterialModel::None;
    bool doubleSided = true;
    bool unlit = false;
    Color emissive = Color::BLACK;
    Color ambient = Color::BLACK;
    Color diffuse{0.6};
    Color specular = Color::BLACK;
    double specularExponent = 0.0;
    Color reflection = Color::BLACK;
    double glossiness = 0.0; // 0 rough to 1 mirror
    // White means fully opaque, so a material made by SetupGenericDiffuseMaterial, which takes no
    // opacity, gets alpha 1.
    Color opacity = Color::WHITE;
    Color transmission = Color::BLACK;
    double transmissionGlossiness = 0.0;
    // Both set-up calls that take an index guard against values that are not positive; 1 is the
    // neutral value that does not bend rays.
    float refractionIndex = 1.0f;
    TextureSlot diffuseMap;
    TextureSlot emissiveMap;
    TextureSlot reflectionMap;
    TextureSlot glossinessMap;
    TextureSlot opacityMap;
    TextureSlot transmissionMap;
    TextureSlot bumpMap;
    LayerSet visibleLayers = LayerSet::ALL_LAYERS;

    // The alpha the real-time renderer blends with.
    [[nodiscard]] float alpha() const;
};

// Colour parameters reachable through the material controller, by name.
enum class ColorProperty { Diffuse, Ambient, Opacity, Emissive, Specular, Reflection, Transmission, Count };

// Holds the current parameters and a change counter. Setting up again replaces the parameters but
// keeps the controller, so property objects handed out earlier go on working and show the new
// colours.
class MaterialImpl final : public IMaterial {
public:
    ~MaterialImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Material; }

    RED_RC SetupGenericDiffuseMaterial(bool doubleSided, const Color& diffuseColor, ObjectRef diffuseTexture,
                                       const Matrix& diffuseMatrix, int diffuseUV,
                                       const LayerSet* visibleLayers, const LayerSet* shadowLayers,
                                       ObjectRef resourceManager, const State& state) override;
    RED_RC SetupGenericMaterial(
        bool doubleSided, bool unlit, const Color& emissiveColor, ObjectRef emissiveTexture,
        const Matrix& emissiveMatrix, int emissiveUV, const Color& ambientColor, ObjectRef ambientTexture,
        const Matrix& ambientMatrix, int ambientUV, const Color& diffuseColor, ObjectRef diffuseTexture,
        const Matrix& diffuseMatrix, int diffuseUV, const Color& specularColor, ObjectRef specularTexture,
        const Matrix& specularMatrix, int specularUV, double specularExponent, const Color& reflectionColor,
        ObjectRef reflectionTexture, const Matrix& reflectionMatrix, int reflectionUV,
        double reflectionGlossiness, bool reflectionFresnel, bool environmentOnly,
        ObjectRef environmentTexture, const Matrix& environmentMatrix, double refractionIndex,
        bool transmissionFresnel, const Color& opacityColor, ObjectRef opacityTexture,
        const Matrix& opacityMatrix, int opacityUV, double opacityThreshold, ObjectRef bumpTexture,
        const Matrix& bumpMatrix, int bumpUV, int bumpTangentChannel, const LayerSet* visibleLayers,
        const LayerSet* shadowLayers, ObjectRef resourceManager, const State& state) override;
    // The two layer sets come in the opposite order from the generic calls: shadowLayers first,
    // then visibleLayers. Both have the same pointer type, so the compiler does not notice when
    // they are swapped.
    RED_RC SetupRealisticMaterial(
        bool doubleSided, bool unlit, const Color& diffuseColor, ObjectRef diffuseTexture,
        const Matrix& diffuseMatrix, int diffuseUV, const Color& reflectionColor, ObjectRef reflectionTexture,
        const Matrix& reflectionMatrix, int reflectionUV, const Color& reflectionFogColor,
        double reflectionFogDistance, bool fresnel, bool environmentOnly, ObjectRef environmentTexture,
        const Matrix& environmentMatrix, const Color& transmissionColor, ObjectRef transmissionTexture,
        const Matrix& transmissionMatrix, int transmissionUV, double transmissionGlossiness,
        ObjectRef transmissionGlossinessTexture, const Matrix& transmissionGlossinessMatrix,
        int transmissionGlossinessUV, float refractionIndex, ObjectRef refractionIndexTexture,
        const Matrix& refractionIndexMatrix, int refractionIndexUV, const Color& transmissionScattering,
        double scatteringCoefficient, bool caustics, bool thinWalled, const Color& reflectionGlossiness,
        ObjectRef reflectionGlossinessTexture, const Matrix& reflectionGlossinessMatrix,
        int reflectionGlossinessUV, double anisotropy, ObjectRef anisotropyTexture,
        const Matrix& anisotropyMatrix, int anisotropyUV, ObjectRef bumpTexture, const Matrix& bumpMatrix,
        int bumpUV, int bumpTangentChannel, double displacementHeight, double displacementOffset,
        ObjectRef displacementTexture, const Matrix& displacementMatrix, int displacementUV,
        const LayerSet* shadowLayers, const LayerSet* visibleLayers, ObjectRef resourceManager,
        const State& state) override;

    // The reference stays valid as long as the material, but its contents change with the next
    // set-up or colour edit. Compare version() to detect that.
    [[nodiscard]] const MaterialData& data() const { return m_data; }
    [[nodiscard]] MaterialControllerImpl* controller();
    RED_RC setColor(ColorProperty property, const Color& color);
    [[nodiscard]] Color color(ColorProperty property) const;
    // Changes each time a parameter changes.
    [[nodiscard]] std::uint64_t version() const { return m_version; }

private:
    Color* colorField(ColorProperty property);

    MaterialData m_data;
    // Null until controller() is first called, then owned by this material and destroyed with it.
    MaterialControllerImpl* m_controller = nullptr;
    // Rises by one for each successful set-up or colour edit, so 0 means that the material still
    // has its default parameters.
    std::uint64_t m_version = 0;
};

class MaterialControllerPropertyImpl;

// Gives access to the material's colours by name. It stores no colours, only the property objects
// it has handed out so far.
class MaterialControllerImpl final : public IMaterialController {
public:
    explicit MaterialControllerImpl(MaterialImpl* material) : m_material(material) {}
    ~MaterialControllerImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_MaterialController; }
    [[nodiscard]] Object* GetProperty(const String& name) override;

private:
    // Not owned. The material destroys this controller in its own destructor, which keeps the
    // pointer valid for the controller's life.
    MaterialImpl* m_material;
    // Indexed by ColorProperty, with Count giving the size, so a new enum value adds a slot here
    // and also needs a name in the table and a case in colorField. The braces start all slots at
    // null.
    std::array<MaterialControllerPropertyImpl*, std::size_t(ColorProperty::Count)> m_properties{};
};

// A view of one colour of one material. Reads and writes go straight to the material, so GetColor
// also sees changes made by a later set-up call.
class MaterialControllerPropertyImpl final : public IMaterialControllerProperty {
public:
    MaterialControllerPropertyImpl(MaterialImpl* material, ColorProperty property, const char* name)
        : m_material(material), m_property(property), m_name(name) {}

    [[nodiscard]] unsigned int GetClassID() const override { return CID_MaterialControllerProperty; }
    RED_RC SetColor(const Color& color, const State& state) override;
    [[nodiscard]] Color GetColor() const override;
    [[nodiscard]] const char* GetName() const override { return m_name; }

private:
    MaterialImpl* m_material;
    ColorProperty m_property;
    // The pointer is kept without copying the text, so it must refer to a string that outlives the
    // object; the controller passes entries of its constant name table.
    const char* m_name;
};

} // namespace RED::detail
