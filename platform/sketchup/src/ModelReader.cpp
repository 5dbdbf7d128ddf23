// Reads the stand-in's JSON model format (described in the README) into a Model.
#include "Model.h"

#include "foundation/util/ImageBudget.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

namespace sustandin {
namespace {

using nlohmann::json;

// Turns the text of a model file into a tree of objects linked by plain pointers. readModel checks
// the file, the format name and the version, then hands the parsed JSON to a Reader, which fills a
// fresh Model section by section. Names in the file are resolved to pointers on the way, so
// layers, materials and definitions have to exist before the elements that use them. Broken rules
// are thrown as InvalidModel and wrong JSON types as json exceptions; readModel turns both into
// one result code and drops the partly filled model.
constexpr const char* kFormat = "sketchup-standin";
// The highest version accepted; a file with version 2 gives SU_ERROR_MODEL_VERSION.
constexpr int kVersion = 1;

// A model file that does not describe a valid model.
struct InvalidModel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every rule of the format goes through here. The exception unwinds to readModel, which keeps only
// the result code, not the text. Callers build the text before the test, even when the condition
// holds.
void require(bool condition, const std::string& what) {
    if (!condition) {
        throw InvalidModel(what);
    }
}

// Integers are converted to double; an element that is not a number makes get throw a json
// exception, which readModel reports like a broken rule.
SUPoint3D readPoint(const json& value) {
    require(value.is_array() && value.size() == 3, "a point has three numbers");
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>()};
}

SUVector3D readVector(const json& value) {
    const SUPoint3D p = readPoint(value);
    return {p.x, p.y, p.z};
}

std::vector<SUPoint3D> readPoints(const json& value) {
    require(value.is_array(), "a loop is a list of points");
    std::vector<SUPoint3D> points;
    for (const json& point : value) {
        points.push_back(readPoint(point));
    }
    return points;
}

SUColor readColor(const json& value) {
    require(value.is_array() && (value.size() == 3 || value.size() == 4), "a colour has 3 or 4 bytes");
    // Checked as an int before the cast, since 256 would otherwise wrap to 0 in a byte.
    const auto byte = [&](std::size_t i) {
        const int v = value[i].get<int>();
        require(v >= 0 && v <= 255, "a colour byte is 0 to 255");
        return static_cast<SUByte>(v);
    };
    // Without a fourth byte the colour is opaque: [10, 20, 30] becomes 10, 20, 30, 255.
    return {byte(0), byte(1), byte(2), value.size() == 4 ? byte(3) : SUByte{255}};
}

// Fills the failures of any object from its optional "fail" entry. A result is given either as an
// integer, taken as it stands, or as a name that resultNamed must know.
void readFailures(const json& value, Object& object) {
    if (!value.contains("fail")) {
        return;
    }
    const json& fail = value.at("fail");
    require(fail.is_object(), "\"fail\" maps function names to results");
    for (const auto& [function, result] : fail.items()) {
        if (result.is_number_integer()) {
            object.failures[function] = static_cast<SUResult>(result.get<int>());
            continue;
        }
        const std::optional<SUResult> named = resultNamed(result.get<std::string>());
        require(named.has_value(), "unknown result " + result.dump());
        object.failures[function] = *named;
    }
}

// A full "transform" wins over "translation". With neither, the zero translation yields the
// identity, so a placement is never left with the all-zero matrix made on the first line.
SUTransformation readTransform(const json& value) {
    SUTransformation transform{};
    if (value.contains("transform")) {
        const json& values = value.at("transform");
        require(values.is_array() && values.size() == 16, "a transform has 16 numbers, column by column");
        for (std::size_t i = 0; i < 16; ++i) {
            transform.values[i] = values[i].get<double>();
        }
        return transform;
    }
    const SUVector3D translation =
        value.contains("translation") ? readVector(value.at("translation")) : SUVector3D{0.0, 0.0, 0.0};
    // Both pointers are valid here, so the call cannot fail and its result is not looked at.
    SUTransformationTranslation(&transform, &translation);
    return transform;
}

// Reads a texture, counting its pixels against the budget of the model's images: one image
// budget of the program ("foundation/util/ImageBudget.h") for all the textures of a model
// together. A texture of one colour holds no pixels until it is written.
std::unique_ptr<Texture> readTexture(const json& value, std::string fileName, std::uint64_t& budget) {
    auto texture = std::make_unique<Texture>();
    texture->fileName = value.value("file", std::move(fileName));
    texture->width = value.value("width", 1);
    texture->height = value.value("height", 1);
    // Must come before the multiplication below: a negative size would turn into a huge unsigned
    // number. The largest texture takes 4096 * 4096 * 4 = 67108864 bytes.
    require(texture->width > 0 && texture->height > 0 && texture->width <= 4096 && texture->height <= 4096,
            "a texture is 1 to 4096 pixels wide and high");
    const std::uint64_t bytes = static_cast<std::uint64_t>(texture->width) * texture->height * 4;
    // Tested before subtracting, because the unsigned budget would wrap round below 0.
    require(bytes <= budget, "the textures of the model take more than " +
                                 std::to_string(quorin::foundation::kImageByteBudget) + " bytes");
    // Charged by size even when the texture has only a fill colour, so the pixels made for it
    // later are already accounted for.
    budget -= bytes;
    // "pixels" wins over "fill"; with neither, the texture keeps its opaque white default.
    if (value.contains("pixels")) {
        texture->rgba = value.at("pixels").get<std::vector<std::uint8_t>>();
        // The size has to match exactly: a 2 by 2 texture needs 16 numbers.
        require(texture->rgba.size() == bytes, "\"pixels\" holds width * height * 4 bytes");
    } else if (value.contains("fill")) {
        texture->fill = readColor(value.at("fill"));
    }
    if (value.contains("scale")) {
        const json& scale = value.at("scale");
        require(scale.is_array() && scale.size() == 2, "\"scale\" holds two lengths");
        texture->sScale = scale[0].get<double>();
        texture->tScale = scale[1].get<double>();
        // Negative scales pass; only 0 is refused.
        require(texture->sScale != 0.0 && texture->tScale != 0.0, "a texture scale is not 0");
    }
    if (value.contains("id")) {
        texture->writerId = value.at("id").get<std::int32_t>();
    }
    readFailures(value, *texture);
    return texture;
}

// Holds the state of one read: the definitions found so far and the image budget left. Both build
// up during read, so each model needs a Reader of its own. The Model is borrowed and has to
// outlive the Reader.
class Reader {
public:
    explicit Reader(Model& model) : m_model(model) {}

    // The order matters. Elements look up layers, materials and definitions, so these are read
    // first; the cycle check needs every definition filled. The top-level entities cannot be part
    // of a cycle, as nothing can place them. A throw leaves the model half filled, for the caller
    // to discard.
    void read(const json& root) {
        require(root.is_object() && root.value("format", "") == kFormat,
                "not a model of the stand-in's format");
        readFailures(root, m_model);
        readLayers(root);
        readMaterials(root);
        readDefinitions(root);
        if (root.contains("entities")) {
            readEntities(root.at("entities"), m_model.entities);
        }
        checkNoCycle();
        readEnvironment(root);
        readScenes(root);
    }

private:
    void readLayers(const json& root) {
        // Made whether the file names it or not, and always first: readElement takes the front
        // layer as the default.
        auto layer0 = std::make_unique<Layer>();
        layer0->name = "Layer0";
        m_model.layers.push_back(std::move(layer0));
        for (const json& value : root.value("layers", json::array())) {
            const std::string name = value.at("name").get<std::string>();
            // A name already present, "Layer0" included, updates that layer instead of adding a
            // second one.
            Layer* layer = findLayer(name);
            if (layer == nullptr) {
                m_model.layers.push_back(std::make_unique<Layer>());
                layer = m_model.layers.back().get();
                layer->name = name;
            }
            // An entry without "visible" sets the layer visible, even if an earlier entry of the
            // same name hid it.
            layer->visible = value.value("visible", true);
            readFailures(value, *layer);
        }
    }

    void readMaterials(const json& root) {
        for (const json& value : root.value("materials", json::array())) {
            auto material = std::make_unique<Material>();
            material->name = value.at("name").get<std::string>();
            // Elements refer to materials by name, so a second one of the same name could never be
            // reached.
            require(findMaterial(material->name) == nullptr, "two materials named " + material->name);
            const std::string type = value.value("type", "colored");
            if (type == "colored") {
                material->type = SUMaterialType_Colored;
            } else if (type == "textured") {
                material->type = SUMaterialType_Textured;
            } else {
                // The last type allowed; anything else throws here, so the assignment below is
                // reached only for "colorized".
                require(type == "colorized", "a material is colored, textured or colorized");
                material->type = SUMaterialType_ColorizedTexture;
            }
            if (value.contains("color")) {
                material->color = readColor(value.at("color"));
            }
            material->useOpacity = value.value("useOpacity", false);
            material->opacity = value.value("opacity", 1.0);
            if (value.contains("texture")) {
                // The material's name supplies the file name when the texture gives none: "Brick"
                // becomes "Brick.png".
                material->texture = readTexture(value.at("texture"), material->name + ".png", m_imageBudget);
            }
            readFailures(value, *material);
            m_model.materials.push_back(std::move(material));
        }
    }

    // Definitions are made first and filled afterwards, so that any definition may place any
    // other, whatever their order in the file.
    void readDefinitions(const json& root) {
        // Kept as a copy for both passes: made[i] belongs to definitions[i], whichever of the two
        // model lists the definition went into.
        const json definitions = root.value("definitions", json::array());
        std::vector<Definition*> made;
        for (const json& value : definitions) {
            auto definition = std::make_unique<Definition>();
            definition->name = value.at("name").get<std::string>();
            // Groups and components share one set of names, since placements find both through the
            // same map.
            require(findDefinition(definition->name) == nullptr, "two definitions named " + definition->name);
            definition->isGroup = value.value("group", false);
            // Counted over both kinds in file order, before this one is added: the first
            // definition without a guid at the front of the list gets "guid-1".
            definition->guid = value.value("guid", "guid-" + std::to_string(made.size() + 1));
            readFailures(value, *definition);
            made.push_back(definition.get());
            // The plain pointer stays valid after the move below, as only the ownership passes to
            // the list, not the object.
            m_definitions.emplace(definition->name, definition.get());
            auto& list = definition->isGroup ? m_model.groupDefinitions : m_model.componentDefinitions;
            list.push_back(std::move(definition));
        }
        // By now each name is in m_definitions, so a definition may refer to a later one. One that
        // refers to itself also resolves here and is caught by checkNoCycle.
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (definitions[i].contains("entities")) {
                readEntities(definitions[i].at("entities"), *made[i]->entities);
            }
        }
    }

    // Serves the top level of the model and the inside of each definition alike. Every kind is
    // optional and keeps its file order.
    void readEntities(const json& value, Entities& entities) {
        require(value.is_object(), "\"entities\" is an object");
        readFailures(value, entities);
        for (const json& face : value.value("faces", json::array())) {
            entities.faces.push_back(readFace(face));
        }
        for (const json& instance : value.value("instances", json::array())) {
            entities.instances.push_back(readPlacement<ComponentInstance>(instance));
        }
        for (const json& group : value.value("groups", json::array())) {
            entities.groups.push_back(readPlacement<Group>(group));
        }
        for (const json& image : value.value("images", json::array())) {
            entities.images.push_back(readImage(image));
        }
    }

    // The part shared by faces, placements and images. Afterwards the layer is never null, while
    // the material stays null when the file gives none.
    void readElement(const json& value, DrawingElement& element) {
        // Relies on readLayers having run, otherwise the list would be empty.
        element.layer = m_model.layers.front().get();
        if (value.contains("layer")) {
            element.layer = findLayer(value.at("layer").get<std::string>());
            require(element.layer != nullptr, "unknown layer " + value.at("layer").dump());
        }
        element.hidden = value.value("hidden", false);
        if (value.contains("material")) {
            element.material = namedMaterial(value.at("material"));
        }
        readFailures(value, element);
    }

    // Each point becomes a Vertex of its own, so equal points in two loops are separate objects.
    // The number of points is not checked; an empty list gives a loop without vertices.
    static std::unique_ptr<Loop> makeLoop(const std::vector<SUPoint3D>& points) {
        auto loop = std::make_unique<Loop>();
        for (const SUPoint3D& point : points) {
            loop->vertices.push_back(std::make_unique<Vertex>());
            loop->vertices.back()->position = point;
        }
        return loop;
    }

    std::unique_ptr<Face> readFace(const json& value) {
        auto face = std::make_unique<Face>();
        readElement(value, *face);
        if (value.contains("back")) {
            face->back = namedMaterial(value.at("back"));
        }
        // Without "outer" the face keeps a null outer loop, and any "uvq" is ignored because it
        // has no vertices to belong to.
        if (value.contains("outer")) {
            const std::vector<SUPoint3D> outer = readPoints(value.at("outer"));
            face->outer = makeLoop(outer);
            if (value.contains("uvq")) {
                const json& uvq = value.at("uvq");
                require(uvq.is_array() && uvq.size() == outer.size(),
                        "\"uvq\" gives one triple per outer vertex");
                for (std::size_t i = 0; i < outer.size(); ++i) {
                    // readPoint is borrowed for its check of three numbers; the triple is u, v and
                    // q, not a position.
                    const SUPoint3D t = readPoint(uvq[i]);
                    // Keyed by the same doubles that went into the loop's vertices, so a lookup by
                    // exact position finds them.
                    face->uvq.emplace_back(outer[i], SUUVQ{t.x, t.y, t.z});
                }
            }
        }
        for (const json& loop : value.value("inner", json::array())) {
            face->inner.push_back(makeLoop(readPoints(loop)));
        }
        // Openings are kept as bare points, unlike the inner loops, which get Vertex objects.
        for (const json& opening : value.value("openings", json::array())) {
            face->openings.push_back(readPoints(opening));
        }
        return face;
    }

    // Used for instances and groups, which differ only in type. The definition is required and has
    // to be in m_definitions already; the placement only points to it, as the model's lists own
    // it.
    template <typename T> std::unique_ptr<T> readPlacement(const json& value) {
        auto placement = std::make_unique<T>();
        readElement(value, *placement);
        placement->definition = findDefinition(value.at("definition").get<std::string>());
        require(placement->definition != nullptr, "unknown definition " + value.at("definition").dump());
        placement->transform = readTransform(value);
        return placement;
    }

    // An image brings its own definition instead of naming one. That definition is not entered in
    // m_definitions, so no placement can refer to it and its name may repeat another.
    std::unique_ptr<Image> readImage(const json& value) {
        auto image = std::make_unique<Image>();
        readElement(value, *image);
        image->fileName = value.value("file", "image.png");
        image->width = value.value("width", 1.0);
        image->height = value.value("height", 1.0);
        image->transform = readTransform(value);
        // A missing "texture" is read as an empty object: one white pixel, which still takes 1 * 1
        // * 4 = 4 bytes of the budget.
        image->texture = readTexture(value.value("texture", json::object()), image->fileName, m_imageBudget);
        image->ownDefinition = std::make_unique<Definition>();
        image->ownDefinition->name = value.value("name", image->fileName);
        image->ownDefinition->guid = "image-" + image->ownDefinition->name;
        // Points into the image itself, so the definition lives exactly as long as its owner keeps
        // it.
        image->definition = image->ownDefinition.get();
        return image;
    }

    // Each section is optional; one that is absent leaves the defaults of the Model in place.
    void readEnvironment(const json& root) {
        if (root.contains("location")) {
            const json& location = root.at("location");
            m_model.location.latitude = location.value("latitude", 0.0);
            m_model.location.longitude = location.value("longitude", 0.0);
            readFailures(location, m_model.location);
        }
        if (root.contains("shadow")) {
            const json& shadow = root.at("shadow");
            require(shadow.is_object(), "\"shadow\" is an object");
            for (const auto& [key, item] : shadow.items()) {
                // "fail" sits among the shadow keys but is no value; readFailures picks it up
                // after the loop.
                if (key == "fail") {
                    continue;
                }
                m_model.shadowInfo.values[key] = readValue(item);
            }
            readFailures(shadow, m_model.shadowInfo);
        }
        if (root.contains("camera")) {
            readCamera(root.at("camera"), m_model.camera);
        }
    }

    // The JSON type decides the value's type. Plain numbers become doubles, integers too: 5 is
    // read as 5.0, and only {"int": 5} gives an Int32. An object with both "time" and "int" counts
    // as a time.
    static Value readValue(const json& item) {
        Value value;
        if (item.is_boolean()) {
            value.type = SUTypedValueType_Bool;
            value.boolean = item.get<bool>();
        } else if (item.is_number()) {
            value.type = SUTypedValueType_Double;
            value.number = item.get<double>();
        } else if (item.is_string()) {
            value.type = SUTypedValueType_String;
            value.text = item.get<std::string>();
        } else if (item.is_object() && item.contains("time")) {
            value.type = SUTypedValueType_Time;
            value.time = item.at("time").get<std::int64_t>();
        } else {
            require(item.is_object() && item.contains("int"),
                    "a shadow value is a bool, number, string, {\"time\"} or {\"int\"}");
            value.type = SUTypedValueType_Int32;
            value.int32 = item.at("int").get<std::int32_t>();
        }
        return value;
    }

    // Overwrites only what the file gives: fov and height fall back to the camera's present
    // values, and eye, target and up stay as they are. Perspective is the exception and goes back
    // to true when left out.
    static void readCamera(const json& value, Camera& camera) {
        if (value.contains("eye")) {
            camera.eye = readPoint(value.at("eye"));
        }
        if (value.contains("target")) {
            camera.target = readPoint(value.at("target"));
        }
        if (value.contains("up")) {
            camera.up = readVector(value.at("up"));
        }
        camera.perspective = value.value("perspective", true);
        camera.fov = value.value("fov", camera.fov);
        camera.height = value.value("height", camera.height);
        readFailures(value, camera);
    }

    void readScenes(const json& root) {
        for (const json& value : root.value("scenes", json::array())) {
            auto scene = std::make_unique<Scene>();
            scene->name = value.at("name").get<std::string>();
            scene->useCamera = value.value("useCamera", true);
            // Every scene gets a camera, with the defaults when the file has none, so the pointer
            // is not null even if useCamera is false.
            scene->camera = std::make_unique<Camera>();
            if (value.contains("camera")) {
                readCamera(value.at("camera"), *scene->camera);
            }
            readFailures(value, *scene);
            m_model.scenes.push_back(std::move(scene));
        }
        if (root.contains("activeScene")) {
            const std::string name = root.at("activeScene").get<std::string>();
            for (const auto& scene : m_model.scenes) {
                // The loop does not stop at a match, so among scenes of the same name the last one
                // becomes active.
                if (scene->name == name) {
                    m_model.activeScene = scene.get();
                }
            }
            // Reached only when the file names an active scene; without that entry the pointer
            // stays null.
            require(m_model.activeScene != nullptr, "unknown active scene " + name);
        }
    }

    // A definition that places itself, directly or not, would make every walk endless. Depth
    // first with a stack of its own: a model may nest its definitions as deep as it likes.
    void checkNoCycle() {
        // Shared by all the walks, so a definition reached from several roots is expanded once.
        std::set<const Definition*> done;
        std::set<const Definition*> open;
        for (const auto* list : {&m_model.componentDefinitions, &m_model.groupDefinitions}) {
            for (const auto& definition : *list) {
                visit(*definition, open, done);
            }
        }
    }

    // The definitions a definition places, in order (instances, then groups).
    static std::vector<const Definition*> placedBy(const Definition& definition) {
        std::vector<const Definition*> placed;
        for (const auto& instance : definition.entities->instances) {
            placed.push_back(instance->definition);
        }
        for (const auto& group : definition.entities->groups) {
            placed.push_back(group->definition);
        }
        return placed;
    }

    // Definitions in open are on the current path, those in done are fully explored. Meeting an
    // open one again closes a cycle: if A places B and B places A, the walk opens A, then B, then
    // fails to insert A and throws. If A places B and C, which both place D, then D is done at the
    // second meeting and is passed over.
    static void visit(const Definition& root, std::set<const Definition*>& open,
                      std::set<const Definition*>& done) {
        struct Step {
            const Definition* definition;
            std::vector<const Definition*> placed;
            std::size_t next = 0;
        };
        if (done.count(&root) != 0) {
            return;
        }
        std::vector<Step> path;
        open.insert(&root);
        path.push_back({&root, placedBy(root)});
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next < step.placed.size()) {
                // The index moves on before the walk goes deeper, so on return this step continues
                // with the next placement.
                const Definition* placed = step.placed[step.next++];
                if (done.count(placed) != 0) {
                    continue;
                }
                // insert reports false when the definition is already on the path.
                require(open.insert(placed).second, "definition " + placed->name + " places itself");
                // This may move the steps in memory, so the reference step must not be used after
                // it in this round.
                path.push_back({placed, placedBy(*placed)});
                continue;
            }
            // Both sets are updated before pop_back, which destroys the step they read from.
            open.erase(step.definition);
            done.insert(step.definition);
            path.pop_back();
        }
    }

    // Null means no such layer: readLayers then makes one, while readElement refuses the file.
    Layer* findLayer(const std::string& name) const {
        for (const auto& layer : m_model.layers) {
            if (layer->name == name) {
                return layer.get();
            }
        }
        return nullptr;
    }

    Material* findMaterial(const std::string& name) const {
        for (const auto& material : m_model.materials) {
            if (material->name == name) {
                return material.get();
            }
        }
        return nullptr;
    }

    // For references that have to resolve: unlike findMaterial it never returns null, but throws
    // for an unknown name. A value that is not a string throws a json exception.
    Material* namedMaterial(const json& name) const {
        Material* material = findMaterial(name.get<std::string>());
        require(material != nullptr, "unknown material " + name.dump());
        return material;
    }

    Definition* findDefinition(const std::string& name) const {
        const auto found = m_definitions.find(name);
        return found == m_definitions.end() ? nullptr : found->second;
    }

    Model& m_model;
    // The definitions by name (a model may hold many thousands).
    std::map<std::string, Definition*> m_definitions;
    // What the model's textures may still take.
    std::uint64_t m_imageBudget = quorin::foundation::kImageByteBudget;
};

} // namespace

// Assigns the model only on success; on every error the caller's pointer keeps what it had. A file
// that cannot be read gives SU_ERROR_SERIALIZATION, a newer version SU_ERROR_MODEL_VERSION, and
// any other content problem SU_ERROR_MODEL_INVALID.
SUResult readModel(const char* path, std::unique_ptr<Model>& model) {
    std::error_code error;
    // Passing the error code keeps this from throwing; a missing path or a directory ends here.
    if (!std::filesystem::is_regular_file(path, error)) {
        return SU_ERROR_SERIALIZATION;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that failed to open has its fail bit set without the end-of-file bit, which this test
    // catches.
    if (!file.good() && !file.eof()) {
        return SU_ERROR_SERIALIZATION;
    }
    // The false turns parse exceptions off: bad text yields a discarded value, tested next. This
    // runs outside the try block below, so nothing would catch them.
    const json root = json::parse(text, nullptr, false);
    // is_object comes first because value throws on other types. The null default lets a missing
    // or non-string format simply compare unequal.
    if (root.is_discarded() || !root.is_object() || root.value("format", json()) != kFormat) {
        return SU_ERROR_MODEL_INVALID;
    }
    const json version = root.value("version", json());
    // A missing version is null and fails here, as do "1" and 1.0, which are not JSON integers.
    if (!version.is_number_integer()) {
        return SU_ERROR_MODEL_INVALID;
    }
    // Tested before the content is read, so a newer file is reported as such and not as invalid
    // for entries this reader does not accept.
    if (version.get<int>() > kVersion) {
        return SU_ERROR_MODEL_VERSION;
    }
    auto read = std::make_unique<Model>();
    // The json exceptions come from at on a missing key and from get or value on a wrong type;
    // that is how Reader enforces required keys without a test for each.
    try {
        Reader(*read).read(root);
    } catch (const InvalidModel&) {
        return SU_ERROR_MODEL_INVALID;
    } catch (const json::exception&) {
        return SU_ERROR_MODEL_INVALID;
    }
    model = std::move(read);
    return SU_ERROR_NONE;
}

} // namespace sustandin
