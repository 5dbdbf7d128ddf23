// The depth-first walk of a model's entities: nodes for placed definitions, drawables for faces
// and images, their materials, vertices and texture coordinates, reported through the owner's
// callbacks. Lives for the walk of one model. The walk keeps its own stack of open nodes, so its
// depth costs no call stack, and counts what it places against the converter's limits.
#pragma once

#include "Private.h"

#include "SketchUpAPI/sketchup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skp2sln {

class ModelWalk {
public:
    explicit ModelWalk(SKP2SLN::Private& converter);

    // Reports the contents of one entities collection; false when any instance or group in it,
    // however deep, could not be read (the walk goes on). Throws ConversionLimit when the model
    // places more than the converter's limits.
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

    // One open entities collection: the model's, or a placed definition's (a node).
    struct Frame {
        SUEntitiesRef entities{};
        std::vector<SUComponentInstanceRef> instances;
        std::vector<SUGroupRef> groups;
        std::size_t next = 0; // the next of the instances, then the groups
        int failures = 0;
        bool isNode = false;
        bool painted = false; // the node pushed a material
        std::string name;
        std::string guid;
    };
    // What entering a placement gave: nothing to walk (hidden), a failure, or an open node.
    enum class Entered { Hidden, Failed, Opened };

    [[nodiscard]] static Frame frameOf(SUEntitiesRef entities);
    template <typename Ref>
    Entered enterPlacement(Ref placement, const PlacementCalls<Ref>& calls, std::vector<Frame>& frames);
    // Ends an open node: endNode, and what entering it pushed is taken off.
    void leaveNode(const Frame& frame);

    // The layer that governs the visibility of elements inside the open nodes: the innermost
    // node's layer that is not "Layer0" (decided), else the outermost node's layer (fallback).
    struct LayerState {
        SULayerRef decided{};
        SULayerRef fallback{};
    };
    // An element's own layer and whether it decides (readable and not "Layer0").
    struct OwnLayer {
        SULayerRef layer{};
        bool readable = false;
        bool decides = false;
    };
    [[nodiscard]] static OwnLayer ownLayerOf(SUDrawingElementRef element);
    [[nodiscard]] bool isElementVisible(SUDrawingElementRef element, const OwnLayer& own) const;
    [[nodiscard]] bool isElementVisible(SUDrawingElementRef element) const;
    void countDrawable();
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
    // The layer states of the open nodes, outermost first.
    std::vector<LayerState> m_layers;
    std::uint64_t m_nodes = 0;
    std::uint64_t m_drawables = 0;
    // The placement in model space of the definition being walked; empty for the model.
    std::vector<SUTransformation> m_transforms;
    // The material a face without its own inherits: the nearest enclosing one.
    std::vector<MaterialSource> m_materials;
};

} // namespace skp2sln
