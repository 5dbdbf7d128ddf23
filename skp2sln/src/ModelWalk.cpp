/*
 * Turns nested components, groups, faces and images into a sequence of owner callbacks.
 * walkEntities drives a stack of frames; enterPlacement opens a node for a visible placement and
 * leaveNode closes it. In between, three stacks hold the composed transform, the layer state and
 * the painted material of the open nodes, and the face and image reports depend on their tops, so
 * pushes and pops must stay paired. Texture ids come from the converter's texture writer, which
 * has to be loaded before the walk starts. Texture files are written on first use and remembered
 * by id in the converter.
 */
#include "ModelWalk.h"

#include "Handles.h"

#include <cmath>
#include <limits>

namespace skp2sln {
namespace {

const SUColor kOpaqueWhite{255, 255, 255, 255};

// Removes the last element pushed when the scope ends, also on an exception.
template <typename T> class PushScope {
public:
    // Scopes on one stack must end in reverse order of their start, because the destructor takes
    // off whatever is last, not the value it pushed.
    PushScope(std::vector<T>& stack, const T& value) : m_stack(stack) { m_stack.push_back(value); }
    ~PushScope() { m_stack.pop_back(); }
    PushScope(const PushScope&) = delete;
    PushScope& operator=(const PushScope&) = delete;

private:
    std::vector<T>& m_stack;
};

// A texture coordinate rounded to single precision as the receivers store it; 0 for what has no
// finite single-precision value (a UVQ with q = 0 among others).
double toSinglePrecision(double value) {
    // The range is checked before the cast because converting a double beyond float's range is
    // undefined in C++. So 1e39 gives 0, while 0.1 comes back as the nearest float, about
    // 0.10000000149.
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) {
        return 0.0;
    }
    return static_cast<double>(static_cast<float>(value));
}

// The file name of a texture as the model gives it, reduced to its last component: SketchUp
// keeps the path the image came from (often a Windows path), and nothing in a model may make
// the converter write outside the texture folder.
std::string leafName(std::string name) {
    // The name is cut at an embedded NUL first, so that what a C string call would ignore cannot
    // take part in the search for a separator.
    if (const auto end = name.find('\0'); end != std::string::npos) {
        name.resize(end);
    }
    // Both separators are searched by hand, since std::filesystem splits at a backslash only on
    // Windows. "C:\img\brick.jpg" gives "brick.jpg", a name without a separator is returned whole,
    // and one ending in a separator gives an empty string.
    const auto separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

} // namespace

ModelWalk::ModelWalk(SKP2SLN::Private& converter) : m_converter(converter), m_owner(converter.owner) {}

// Only the placements are listed here, as the walk comes back to them between child nodes. Faces
// and images are read once, when the frame is finished.
ModelWalk::Frame ModelWalk::frameOf(SUEntitiesRef entities) {
    Frame frame;
    frame.entities = entities;
    frame.instances = readList(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances);
    frame.groups = readList(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups);
    return frame;
}

bool ModelWalk::walkEntities(SUEntitiesRef entities) {
    static const PlacementCalls<SUComponentInstanceRef> instanceCalls{
        SUComponentInstanceToDrawingElement, SUComponentInstanceToEntity, SUComponentInstanceGetDefinition,
        SUComponentInstanceGetTransform};
    static const PlacementCalls<SUGroupRef> groupCalls{SUGroupToDrawingElement, SUGroupToEntity,
                                                       SUGroupGetDefinition, SUGroupGetTransform};
    // Depth first: a frame's instances, then its groups, each walked to its end before the next;
    // then the frame's own faces and images; then its node ends.
    std::vector<Frame> frames;
    frames.push_back(frameOf(entities));
    bool result = true;
    while (!frames.empty()) {
        // The frame is addressed by index, not by reference, because enterPlacement may push onto
        // frames and move its elements.
        const std::size_t top = frames.size() - 1;
        const std::size_t index = frames[top].next;
        const std::size_t instanceCount = frames[top].instances.size();
        if (index < instanceCount + frames[top].groups.size()) {
            // Advanced before the placement is entered, so that when its node has been walked this
            // frame goes on with the next one. Instances and groups share the counter: with 2
            // instances and 3 groups, index 3 is groups[1].
            ++frames[top].next;
            const Entered entered =
                index < instanceCount
                    ? enterPlacement(frames[top].instances[index], instanceCalls, frames)
                    : enterPlacement(frames[top].groups[index - instanceCount], groupCalls, frames);
            frames[top].failures += entered == Entered::Failed ? 1 : 0;
            continue;
        }
        for (const SUFaceRef face :
             readList(frames[top].entities, SUEntitiesGetNumFaces, SUEntitiesGetFaces)) {
            reportFace(face);
        }
        for (const SUImageRef image :
             readList(frames[top].entities, SUEntitiesGetNumImages, SUEntitiesGetImages)) {
            reportImage(image);
        }
        // Moved out before the pop because leaveNode still needs the name, the guid and the
        // painted flag.
        const Frame done = std::move(frames[top]);
        frames.pop_back();
        // Only the frame walkEntities started with is not a node. It is the last to finish, so its
        // failure count decides the result.
        if (!done.isNode) {
            result = done.failures == 0;
            continue;
        }
        leaveNode(done);
        // A node with failures adds one to its parent however many it had, so a failure deep down
        // still reaches the outermost frame. A node always has a parent frame here.
        frames.back().failures += done.failures == 0 ? 0 : 1;
    }
    return result;
}

// Checks visibility, counts the placement, pushes its layer state, material and transform, and
// opens a frame for its definition. Hidden and Failed leave the three stacks as they were; after
// Opened, leaveNode has to undo the pushes.
template <typename Ref>
ModelWalk::Entered ModelWalk::enterPlacement(Ref placement, const PlacementCalls<Ref>& calls,
                                             std::vector<Frame>& frames) {
    const SUDrawingElementRef element = calls.toElement(placement);
    const OwnLayer own = ownLayerOf(element);
    if (!isElementVisible(element, own)) {
        return Entered::Hidden;
    }
    // Hidden placements have already returned and are not counted, while a definition placed twice
    // counts twice. With a limit of 10 the eleventh placement throws, before anything is pushed or
    // reported for it.
    if (++m_nodes > m_converter.limits.nodes) {
        throw ConversionLimit("the model places more than " + std::to_string(m_converter.limits.nodes) +
                              " components and groups");
    }
    // The enclosing state is copied before the push, which may reallocate the vector. For a group
    // on "Walls" inside a group on "Layer0", the outer state has only the fallback "Layer0"; the
    // inner one has decided "Walls" and keeps that fallback, so a face on "Layer0" inside follows
    // "Walls".
    const LayerState outer = m_layers.empty() ? LayerState{} : m_layers.back();
    m_layers.push_back(
        {own.decides ? own.layer : outer.decided,
         SUIsValid(outer.fallback) ? outer.fallback : (own.readable ? own.layer : SULayerRef{})});
    SUMaterialRef material{};
    // Without a material of its own the placement pushes nothing, and the enclosing material stays
    // on top for the faces inside.
    const bool painted = SUDrawingElementGetMaterial(element, &material) == SU_ERROR_NONE;
    if (painted) {
        m_materials.push_back(MaterialSource{material, SUImageRef{}, textureIdOf(calls.toEntity(placement))});
    }
    SUComponentDefinitionRef definition{};
    SUTransformation transform{};
    if (calls.definition(placement, &definition) != SU_ERROR_NONE ||
        calls.transform(placement, &transform) != SU_ERROR_NONE) {
        // Undone by hand, because leaveNode would also pop a transform that is not pushed yet and
        // report the end of a node that never began.
        if (painted) {
            m_materials.pop_back();
        }
        m_layers.pop_back();
        return Entered::Failed;
    }
    Frame node;
    node.isNode = true;
    node.painted = painted;
    node.name = readName(SUComponentDefinitionGetName, definition);
    node.guid = readName(SUComponentDefinitionGetGuid, definition);
    m_owner.beginNode(node.name, node.guid);
    SUTransformation placed = transform;
    // The parent's placement is the left factor, so a point goes through this placement first and
    // the enclosing ones after. Moves of 2 here and 10 in the parent add up to 12. An outermost
    // node keeps its own transform.
    if (!m_transforms.empty()) {
        SUTransformationMultiply(&m_transforms.back(), &transform, &placed);
    }
    m_transforms.push_back(placed);
    SUEntitiesRef entities{};
    // beginNode has been reported by now and everything is pushed, so leaveNode closes the node;
    // the receiver sees it empty.
    if (SUComponentDefinitionGetEntities(definition, &entities) != SU_ERROR_NONE) {
        leaveNode(node);
        return Entered::Failed;
    }
    Frame opened = frameOf(entities);
    opened.isNode = true;
    opened.painted = painted;
    opened.name = std::move(node.name);
    opened.guid = std::move(node.guid);
    frames.push_back(std::move(opened));
    return Entered::Opened;
}

void ModelWalk::leaveNode(const Frame& frame) {
    m_transforms.pop_back();
    // An unpainted node has no entry in m_materials; popping for it would take off the material of
    // an enclosing node.
    if (frame.painted) {
        m_materials.pop_back();
    }
    m_layers.pop_back();
    m_owner.endNode(frame.name, frame.guid);
}

// An element whose layer cannot be read never decides, and leaves the choice to the enclosing
// nodes.
ModelWalk::OwnLayer ModelWalk::ownLayerOf(SUDrawingElementRef element) {
    OwnLayer own;
    own.readable = SUDrawingElementGetLayer(element, &own.layer) == SU_ERROR_NONE;
    own.decides = own.readable && readName(SULayerGetName, own.layer) != "Layer0";
    return own;
}

bool ModelWalk::isElementVisible(SUDrawingElementRef element) const {
    return isElementVisible(element, ownLayerOf(element));
}

// The enclosing nodes' own visibility is not tested again: a hidden one is never entered, so
// nothing inside it gets here. A hidden flag that cannot be read counts as not set.
bool ModelWalk::isElementVisible(SUDrawingElementRef element, const OwnLayer& own) const {
    bool hidden = false;
    if (SUDrawingElementGetHidden(element, &hidden) == SU_ERROR_NONE && hidden) {
        return false;
    }
    // The element's own layer governs unless it is "Layer0"; then the nearest enclosing
    // instance or group on another layer does, and when every one is on "Layer0", the
    // outermost one's layer.
    const LayerState outer = m_layers.empty() ? LayerState{} : m_layers.back();
    SULayerRef governing{};
    if (own.decides) {
        governing = own.layer;
    } else if (SUIsValid(outer.decided)) {
        governing = outer.decided;
    } else if (SUIsValid(outer.fallback)) {
        governing = outer.fallback;
    } else if (own.readable) {
        governing = own.layer;
    }
    bool visible = true;
    // Without a governing layer, or when its visibility cannot be read, the element is shown.
    if (SUIsValid(governing) && SULayerGetVisibility(governing, &visible) != SU_ERROR_NONE) {
        return true;
    }
    return visible;
}

// Faces and images share one count over the whole walk, taken once for each placement of their
// definition. Callers count before beginDrawable, so the exception leaves no drawable open.
void ModelWalk::countDrawable() {
    if (++m_drawables > m_converter.limits.drawables) {
        throw ConversionLimit("the model places more than " + std::to_string(m_converter.limits.drawables) +
                              " faces and images");
    }
}

void ModelWalk::reportFace(SUFaceRef face) {
    if (!isElementVisible(SUFaceToDrawingElement(face))) {
        return;
    }
    countDrawable();
    m_owner.beginDrawable();
    SUMaterialRef material{};
    // Optional because only a face with a front material of its own pushes one; otherwise the top
    // of the stack remains the nearest painted node's.
    std::optional<PushScope<MaterialSource>> own;
    if (SUFaceGetFrontMaterial(face, &material) == SU_ERROR_NONE) {
        std::int32_t id = 0;
        if (SUIsValid(m_converter.textureWriter)) {
            SUTextureWriterGetTextureIdForFace(m_converter.textureWriter, face, true, &id);
        }
        own.emplace(m_materials, MaterialSource{material, SUImageRef{}, id});
    }
    // Copied, since its texture id is needed for every vertex below: a face that inherits its
    // material also takes its texture coordinates from the inherited texture.
    const MaterialSource source = inheritedMaterial();
    reportMaterial(source);

    SULoopRef outer{};
    // When the outer loop cannot be read, the drawable still carries its material but gets no
    // vertices.
    if (SUFaceGetOuterLoop(face, &outer) == SU_ERROR_NONE) {
        const auto reportLoop = [&](SULoopRef loop) {
            for (const SUVertexRef vertex : readList(loop, SULoopGetNumVertices, SULoopGetVertices)) {
                SUPoint3D position{};
                if (SUVertexGetPosition(vertex, &position) == SU_ERROR_NONE) {
                    reportVertex(face, position, source.textureId);
                }
            }
        };
        // The receiver tells the loops apart by the calls between vertices: endLoop(false) follows
        // the outer loop, endInnerLoop each inner one, and endLoop(true) comes after the last of
        // them.
        m_owner.beginOuterLoop();
        reportLoop(outer);
        m_owner.endLoop(false);
        for (const SULoopRef inner : readList(face, SUFaceGetNumInnerLoops, SUFaceGetInnerLoops)) {
            reportLoop(inner);
            m_owner.endInnerLoop();
        }
        m_owner.endLoop(true);
        std::size_t openingCount = 0;
        if (SUFaceGetNumOpenings(face, &openingCount) == SU_ERROR_NONE && openingCount > 0) {
            // Every opening handed out is released, also when a callback throws.
            std::vector<OwnedOpening> openings(openingCount);
            std::vector<SUOpeningRef> refs(openingCount);
            std::size_t read = 0;
            if (SUFaceGetOpenings(face, refs.size(), refs.data(), &read) != SU_ERROR_NONE) {
                read = 0;
            }
            // Bounded by the size of both vectors, so the loops below stay inside them whatever
            // count the call gives back.
            read = std::min(read, openingCount);
            for (std::size_t i = 0; i < read; ++i) {
                *openings[i].out() = refs[i];
            }
            for (std::size_t i = 0; i < read; ++i) {
                std::size_t pointCount = 0;
                std::vector<SUPoint3D> points;
                if (SUOpeningGetNumPoints(refs[i], &pointCount) == SU_ERROR_NONE && pointCount > 0) {
                    points.resize(pointCount);
                    std::size_t copied = 0;
                    if (SUOpeningGetPoints(refs[i], points.size(), points.data(), &copied) != SU_ERROR_NONE) {
                        copied = 0;
                    }
                    // Cut to what was really copied; the zeroed rest would otherwise be reported
                    // as points at the origin.
                    points.resize(std::min(copied, pointCount));
                }
                for (const SUPoint3D& point : points) {
                    reportVertex(face, point, source.textureId);
                }
                m_owner.endInnerLoop();
            }
        }
    }
    own.reset();
    m_owner.endDrawable();
}

// The point must still be in the definition's own coordinates, as the helper works on the face
// there; reportPlaced moves it into model space afterwards.
void ModelWalk::reportVertex(SUFaceRef face, const SUPoint3D& point, std::int32_t textureId) {
    // Without a texture writer there are no texture coordinates, but the geometry still counts.
    std::array<double, 2> uv{0.0, 0.0};
    const SUTextureWriterRef writer = m_converter.textureWriter;
    if (SUIsValid(writer)) {
        OwnedUVHelper helper;
        // A nonzero id asks for coordinates in that texture, which may belong to an enclosing
        // node; with 0 the face's own mapping is used.
        const SUResult made = textureId != 0 ? SUFaceGetUVHelperWithTextureHandle(face, true, false, writer,
                                                                                  textureId, helper.out())
                                             : SUFaceGetUVHelper(face, true, false, writer, helper.out());
        SUUVQ uvq{};
        // The coordinates are homogeneous and have to be divided by q: u 4, v 2 and q 2 give (2,
        // 1). A zero q leaves (0, 0).
        if (made == SU_ERROR_NONE && SUUVHelperGetFrontUVQ(helper.get(), &point, &uvq) == SU_ERROR_NONE &&
            uvq.q != 0.0) {
            uv = {toSinglePrecision(uvq.u / uvq.q), toSinglePrecision(uvq.v / uvq.q)};
        }
    }
    reportPlaced(point, uv);
}

// Takes the point by value because it is transformed in place. Each addVertex is followed by its
// addUV, so the two sequences stay the same length.
void ModelWalk::reportPlaced(SUPoint3D point, const std::array<double, 2>& uv) {
    const SUTransformation transform = placement();
    SUPoint3DTransform(&transform, &point);
    m_owner.addVertex(point);
    m_owner.addUV(uv);
}

void ModelWalk::reportImage(SUImageRef image) {
    if (!isElementVisible(SUImageToDrawingElement(image))) {
        return;
    }
    countDrawable();
    m_owner.beginDrawable();
    {
        // The image is its own material source and does not inherit the paint of an enclosing
        // node. Without a texture id it has no source, and reportMaterial falls back to "default".
        const PushScope own(m_materials,
                            MaterialSource{SUMaterialRef{}, image, textureIdOf(SUImageToEntity(image))});
        reportMaterial(m_materials.back());
        SUTransformation transform{};
        if (SUImageGetTransform(image, &transform) == SU_ERROR_NONE) {
            // The image's own axes are taken at unit length; its size comes from its dimensions.
            for (int axis = 0; axis < 3; ++axis) {
                // The matrix is stored by columns, four values each, and the first three columns
                // are the axes. An x axis of (3, 0, 0) becomes (1, 0, 0), so an image 200 wide
                // spans 200 and not 600. The fourth column, the position, is left alone.
                double* column = &transform.values[axis * 4];
                SUVector3D vector{column[0], column[1], column[2]};
                if (SUVector3DNormalize(&vector) == SU_ERROR_NONE) {
                    column[0] = vector.x;
                    column[1] = vector.y;
                    column[2] = vector.z;
                }
            }
            double width = 0.0;
            double height = 0.0;
            if (SUImageGetDimensions(image, &width, &height) == SU_ERROR_NONE) {
                // The corners run from top left over top right and bottom right to bottom left,
                // with v = 1 at the top edge.
                const std::array<std::pair<SUPoint3D, std::array<double, 2>>, 4> corners{{
                    {{0.0, height, 0.0}, {0.0, 1.0}},
                    {{width, height, 0.0}, {1.0, 1.0}},
                    {{width, 0.0, 0.0}, {1.0, 0.0}},
                    {{0.0, 0.0, 0.0}, {0.0, 0.0}},
                }};
                // Copied by auto because the corners are const and are transformed in place: first
                // by the image's own transform, then by the enclosing placement in reportPlaced.
                for (auto [corner, uv] : corners) {
                    SUPoint3DTransform(&transform, &corner);
                    reportPlaced(corner, uv);
                }
            }
        }
    }
    m_owner.endDrawable();
}

void ModelWalk::reportMaterial(const MaterialSource& source) {
    // Reached by unpainted faces outside any painted node, and by images without a texture id.
    if (!source.hasSource()) {
        m_owner.beginMaterial("default");
        m_owner.setMaterialColor(kOpaqueWhite);
        m_owner.endMaterial();
        return;
    }
    if (SUIsValid(source.material)) {
        m_owner.beginMaterial(readName(SUMaterialGetName, source.material));
        SUMaterialType type = SUMaterialType_Colored;
        if (SUMaterialGetType(source.material, &type) == SU_ERROR_NONE) {
            SUColor color{};
            SUTextureRef texture{};
            // Types other than a plain colour are reported through their texture, and only when
            // its file name can be read.
            if (type == SUMaterialType_Colored) {
                if (SUMaterialGetColor(source.material, &color) == SU_ERROR_NONE) {
                    m_owner.setMaterialColor(color);
                }
            } else if (SUMaterialGetTexture(source.material, &texture) == SU_ERROR_NONE) {
                if (const auto file = readString(SUTextureGetFileName, texture)) {
                    writeTexture(source, *file);
                }
            }
        }
        // Opacity is independent of the type and is sent only when the material says to use it; if
        // the value cannot be read it counts as 1.0, fully opaque.
        bool useOpacity = false;
        if (SUMaterialGetUseOpacity(source.material, &useOpacity) == SU_ERROR_NONE && useOpacity) {
            double opacity = 1.0;
            if (SUMaterialGetOpacity(source.material, &opacity) != SU_ERROR_NONE) {
                opacity = 1.0;
            }
            m_owner.setMaterialOpacity(opacity);
        }
    } else {
        // An image has no SketchUp material to name, so the name of the definition behind it is
        // used, or an empty one when that cannot be read.
        SUComponentDefinitionRef definition{};
        std::string name;
        if (SUComponentInstanceGetDefinition(SUImageToComponentInstance(source.image), &definition) ==
            SU_ERROR_NONE) {
            name = readName(SUComponentDefinitionGetName, definition);
        }
        m_owner.beginMaterial(name);
        m_owner.setMaterialColor(kOpaqueWhite);
        if (const auto file = readString(SUImageGetFileName, source.image)) {
            writeTexture(source, *file);
        }
    }
    m_owner.endMaterial();
}

// The first use of a texture id writes the file; later uses find it in textureFiles and only
// report its path.
void ModelWalk::writeTexture(const MaterialSource& source, const std::string& fileName) {
    auto& files = m_converter.textureFiles;
    auto known = files.find(source.textureId);
    if (known == files.end()) {
        // A texture that failed before is neither tried nor reported again.
        if (m_converter.textureFailures.count(source.textureId) != 0) {
            return;
        }
        // The id in the name keeps textures from equally named images apart: "brick.jpg" with id 7
        // becomes "brick-texture7.jpg".
        const std::filesystem::path leaf(leafName(fileName));
        const std::string name =
            leaf.stem().string() + "-texture" + std::to_string(source.textureId) + leaf.extension().string();
        const std::filesystem::path file = m_converter.textureDirectory / name;
        // A texture that cannot be written is left out, once, and its material keeps its
        // colour: the model comes in all the same.
        std::string reason;
        if (!m_converter.writeTexture(source.textureId, file, reason)) {
            m_converter.textureFailures.insert(source.textureId);
            m_owner.textureLeftOut(file, reason);
            return;
        }
        known = files.emplace(source.textureId, file).first;
    }
    m_owner.setMaterialTexture(known->second);
}

// Looks the id up without loading anything, so the entity must have been loaded by loadTextures
// before the walk. Without a writer the id is 0, meaning no texture.
std::int32_t ModelWalk::textureIdOf(SUEntityRef entity) const {
    std::int32_t id = 0;
    if (SUIsValid(m_converter.textureWriter)) {
        SUTextureWriterGetTextureIdForEntity(m_converter.textureWriter, entity, &id);
    }
    return id;
}

SUTransformation ModelWalk::placement() const {
    if (!m_transforms.empty()) {
        return m_transforms.back();
    }
    // Elements directly in the model have no enclosing node, so a translation by zero serves as
    // their identity transform.
    SUTransformation identity{};
    const SUVector3D zero{0.0, 0.0, 0.0};
    SUTransformationTranslation(&identity, &zero);
    return identity;
}

// An empty stack gives a source without material or image, which reportMaterial turns into the
// default material.
ModelWalk::MaterialSource ModelWalk::inheritedMaterial() const {
    return m_materials.empty() ? MaterialSource{} : m_materials.back();
}

} // namespace skp2sln
