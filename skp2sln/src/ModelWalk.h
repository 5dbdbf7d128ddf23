// The depth-first walk of a model's entities: nodes for placed definitions, drawables for faces
// and images, their materials, vertices and texture coordinates, reported through the owner's
// callbacks. Lives for the walk of one model.
#pragma once

#include "Private.h"

#include "SketchUpAPI/sketchup.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skp2sln {

class ModelWalk {
public:
    explicit ModelWalk(SKP2SLN::Private& converter);

    // Reports the contents of one entities collection; false when any instance or group in it,
    // however deep, could not be read (the walk goes on).
    bool walkEntities(SUEntitiesRef entities);

private:
    // Where the material of a drawable comes from: a SketchUp material, or an image.
    struct MaterialSource {
        SUMaterialRef material{};
        SUImageRef image{};
        std::int32_t textureId = 0;
        [[nodiscard]] bool hasSource() const {
            return SUIsValid(material) || (SUIsValid(image) && textureId != 0);
        }
    };

    // The API calls that differ between component instances and groups.
    template <typename Ref> struct PlacementCalls {
        SUDrawingElementRef (*toElement)(Ref);
        SUEntityRef (*toEntity)(Ref);
        SUResult (*definition)(Ref, SUComponentDefinitionRef*);
        SUResult (*transform)(Ref, SUTransformation*);
    };

    template <typename Ref> bool walkPlacement(Ref placement, const PlacementCalls<Ref>& calls);
    bool walkDefinition(const SUTransformation& transform, SUComponentDefinitionRef definition);
    [[nodiscard]] bool isElementVisible(SUDrawingElementRef element) const;
    void reportFace(SUFaceRef face);
    void reportImage(SUImageRef image);
    void reportVertex(SUFaceRef face, const SUPoint3D& point, std::int32_t textureId);
    // addVertex (in model space) and addUV of one point of the definition being walked.
    void reportPlaced(SUPoint3D point, const std::array<double, 2>& uv);
    void reportMaterial(const MaterialSource& source);
    void writeTexture(const MaterialSource& source, const std::string& fileName);
    [[nodiscard]] std::int32_t textureIdOf(SUEntityRef entity) const;
    [[nodiscard]] SUTransformation placement() const;
    [[nodiscard]] MaterialSource inheritedMaterial() const;

    SKP2SLN::Private& m_converter;
    SKP2SLN& m_owner;
    // The placement in model space of the definition being walked; empty for the model.
    std::vector<SUTransformation> m_transforms;
    // The material a face without its own inherits: the nearest enclosing one.
    std::vector<MaterialSource> m_materials;
};

} // namespace skp2sln
