#pragma once

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

namespace RED {

class LayerSet;
class String;

// A material, set up as a whole by one of its set-up calls. Every texture comes with the matrix
// applied to its coordinates and the mesh channel holding them. Layer sets say on which layers
// the material draws (null: all). The resource manager argument is the kit's resource manager.
class IMaterial : public virtual Object {
public:
    // A plain diffuse material.
    virtual RED_RC SetupGenericDiffuseMaterial(bool doubleSided, const Color& diffuseColor,
                                               ObjectRef diffuseTexture, const Matrix& diffuseMatrix,
                                               int diffuseUV, const LayerSet* visibleLayers,
                                               const LayerSet* shadowLayers, ObjectRef resourceManager,
                                               const State& state) = 0;

    // A classic material: emissive + ambient x ambient light + diffuse and Phong specular per
    // light; opacity colour (its mean is the alpha); bump from a height texture.
    virtual RED_RC SetupGenericMaterial(
        bool doubleSided, bool unlit, //
        const Color& emissiveColor, ObjectRef emissiveTexture, const Matrix& emissiveMatrix,
        int emissiveUV,                                                                                  //
        const Color& ambientColor, ObjectRef ambientTexture, const Matrix& ambientMatrix, int ambientUV, //
        const Color& diffuseColor, ObjectRef diffuseTexture, const Matrix& diffuseMatrix, int diffuseUV, //
        const Color& specularColor, ObjectRef specularTexture, const Matrix& specularMatrix, int specularUV,
        double specularExponent, //
        const Color& reflectionColor, ObjectRef reflectionTexture, const Matrix& reflectionMatrix,
        int reflectionUV,
        double reflectionGlossiness, //
        bool reflectionFresnel, bool environmentOnly, ObjectRef environmentTexture,
        const Matrix& environmentMatrix, double refractionIndex, bool transmissionFresnel, //
        const Color& opacityColor, ObjectRef opacityTexture, const Matrix& opacityMatrix, int opacityUV,
        double opacityThreshold,                                                             //
        ObjectRef bumpTexture, const Matrix& bumpMatrix, int bumpUV, int bumpTangentChannel, //
        const LayerSet* visibleLayers, const LayerSet* shadowLayers, ObjectRef resourceManager,
        const State& state) = 0;

    // A physically based material: diffuse, glossy reflection (glossiness 1 is a mirror, 0 fully
    // rough), transmission with an index of refraction, bump from a height texture.
    virtual RED_RC SetupRealisticMaterial(
        bool doubleSided, bool unlit,                                                                    //
        const Color& diffuseColor, ObjectRef diffuseTexture, const Matrix& diffuseMatrix, int diffuseUV, //
        const Color& reflectionColor, ObjectRef reflectionTexture, const Matrix& reflectionMatrix,
        int reflectionUV, //
        const Color& reflectionFogColor, double reflectionFogDistance, bool fresnel, bool environmentOnly,
        ObjectRef environmentTexture, const Matrix& environmentMatrix, //
        const Color& transmissionColor, ObjectRef transmissionTexture, const Matrix& transmissionMatrix,
        int transmissionUV, //
        double transmissionGlossiness, ObjectRef transmissionGlossinessTexture,
        const Matrix& transmissionGlossinessMatrix, int transmissionGlossinessUV, //
        float refractionIndex, ObjectRef refractionIndexTexture, const Matrix& refractionIndexMatrix,
        int refractionIndexUV,                                                                             //
        const Color& transmissionScattering, double scatteringCoefficient, bool caustics, bool thinWalled, //
        const Color& reflectionGlossiness, ObjectRef reflectionGlossinessTexture,
        const Matrix& reflectionGlossinessMatrix, int reflectionGlossinessUV,                             //
        double anisotropy, ObjectRef anisotropyTexture, const Matrix& anisotropyMatrix, int anisotropyUV, //
        ObjectRef bumpTexture, const Matrix& bumpMatrix, int bumpUV, int bumpTangentChannel,              //
        double displacementHeight, double displacementOffset, ObjectRef displacementTexture,
        const Matrix& displacementMatrix, int displacementUV, //
        const LayerSet* shadowLayers, const LayerSet* visibleLayers, ObjectRef resourceManager,
        const State& state) = 0;
};

// Changes parameters of a set-up material in place, by name.
class IMaterialController : public virtual Object {
public:
    // The named property ("Diffuse color", "Ambient color", "Opacity color", "Emissive color",
    // "Specular color", "Reflection color", "Transmission color"), or null.
    [[nodiscard]] virtual Object* GetProperty(const String& name) = 0;
};

class IMaterialControllerProperty : public virtual Object {
public:
    virtual RED_RC SetColor(const Color& color, const State& state) = 0;
    [[nodiscard]] virtual Color GetColor() const = 0;
    [[nodiscard]] virtual const char* GetName() const = 0;
};

} // namespace RED
