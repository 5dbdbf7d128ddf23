// The scene manager: the scene graph of one file, read from and written to the scene format.
#include "CSln9/ISlnMgr.h"

#include "QuorinXML/XMLTreeReader.h"
#include "SlnScene.h"

namespace csln9 {
namespace {

constexpr const char* kRootTag = "SlnScene";
// Written into each file and compared for equality on reading, so raising it makes existing files
// unreadable unless readScene learns to accept them.
constexpr int kFormat = 1;

// Lets the XML reader pull from the caller's stream. It keeps a reference, so the stream must
// outlive it; in read it is a local.
class ReadAdapter final : public QuorinXML::XIXMLReadStream {
public:
    explicit ReadAdapter(ISlnReadStream& stream) : m_stream(stream) {}
    size_t read(void* buffer, size_t count) override { return m_stream.read(buffer, count); }

private:
    ISlnReadStream& m_stream;
};

class WriteAdapter final : public QuorinXML::XIXMLWriteStream {
public:
    explicit WriteAdapter(ISlnWriteStream& stream) : m_stream(stream) {}
    // Reports the full count to the XML writer whatever happens in the stream.
    size_t write(const void* buffer, size_t count) override {
        m_stream.write(buffer, count);
        return count;
    }

private:
    ISlnWriteStream& m_stream;
};

// Owns the whole scene by value. The lists and items it hands out are its own, so their pointers
// end with the manager and, for items, already with the next read.
class SlnMgr final : public ISlnMgr {
public:
    explicit SlnMgr(ISlnFeedback* feedback) : m_feedback(feedback) {}

    int addRef() override { return ++m_references; }
    // The count is kept in a local because the object may be gone by the return. It is a plain
    // int, so addRef and release must not run at the same time on different threads.
    int release() override {
        const int left = --m_references;
        if (left <= 0)
            delete this;
        return left;
    }

    // Replaces the scene. The old content goes first, even if the new file then turns out to be
    // unreadable. The second argument is not used.
    bool read(ISlnReadStream& stream, int) override {
        clear();
        m_lastError.clear();
        try {
            ReadAdapter input(stream);
            QuorinXML::CXMLTreeReader reader(nullptr);
            // The tree is ours to delete. It lives until the scene has been read from it.
            const std::unique_ptr<QuorinXML::XCXMLTree> tree(reader.ReadTree(input));
            readScene(*tree->GetRoot());
            return true;
        } catch (const std::exception& error) {
            // readScene may have filled some of the lists before it threw; after a failure the
            // scene is empty, not half loaded.
            clear();
            m_lastError = error.what();
            if (m_feedback)
                m_feedback->warning(m_lastError.c_str());
            return false;
        }
    }

    // Builds the complete tree before the first byte goes out, so an exception while it is being
    // built leaves the stream untouched. Section names must match those in readScene, which finds
    // them by name, so their order does not matter to it.
    void write(ISlnWriteStream& stream, int) override {
        QuorinXML::XCXMLTree tree;
        XIXMLElement& root = *tree.GetRoot();
        root.AddHeader("xml", "version=\"1.0\" encoding=\"UTF-8\"");
        root.AddText(" Scene file of the Solvane Nox stand-in scene library (format 1) ");
        XIXMLElement& scene = *root.AddElement(kRootTag);
        putInt(scene, "format", kFormat);
        m_model.writeTo(*scene.AddElement(Model::kTag));
        XIXMLElement& geometry = *scene.AddElement("Geometry");
        m_geometry.writeTo(geometry);
        m_materials.writeTo(scene, "Materials");
        m_objects.writeTo(scene, "Objects");
        m_components.writeTo(scene, "Components");
        m_instances.writeTo(scene, "ObjectInstances");
        m_lights.writeTo(scene, "Lights");
        m_views.writeTo(scene, "Views");
        m_panoramas.writeTo(scene, "Panoramas");
        m_heliodons.writeTo(scene, "Heliodons");
        m_lightGroups.writeTo(scene, "LightGroups");
        m_layers.writeTo(scene, "Layers");
        WriteAdapter output(stream);
        tree.Write(output);
    }

    // Empty after a successful read. The pointer is good until the next read changes the text.
    const char* getLastError() const override { return m_lastError.c_str(); }

    ISlnList<ISlnObject>* getObjects() override { return &m_objects; }
    ISlnList<ISlnObjectInstance>* getObjectInstances() override { return &m_instances; }
    ISlnList<ISlnComponent>* getComponents() override { return &m_components; }
    ISlnList<ISlnLight>* getLights() override { return &m_lights; }
    ISlnList<ISlnMaterial>* getMaterials() override { return &m_materials; }
    ISlnList<ISlnView>* getViews() override { return &m_views; }
    ISlnList<ISlnPanoramaView>* getPanoramaViews() override { return &m_panoramas; }
    ISlnList<ISlnHeliodon>* getHeliodons() override { return &m_heliodons; }
    ISlnList<ISlnLightGroup>* getLightGroups() override { return &m_lightGroups; }
    ISlnList<ISlnLayer>* getLayers() override { return &m_layers; }
    ISlnModel* getModel() override { return &m_model; }

    bool isExcluded() const override { return m_geometry.excluded; }
    void setExcluded(bool excluded) override { m_geometry.excluded = excluded; }
    ISlnList<CSlnPoint>* getVertices() override { return &m_geometry.vertices; }
    ISlnList<ISlnFace>* getFaces() override { return &m_geometry.faces; }
    void* getExtraData() override { return nullptr; }

private:
    // Private, so that a manager can end only through release.
    ~SlnMgr() = default;

    // Returns the scene to its starting state by copying fresh objects over the model and the
    // geometry. The reference count, the feedback and the last error stay; a new scene member must
    // be added here as well, or it would survive into the next file.
    void clear() {
        m_model.copyFrom(Model{});
        m_geometry.copyFrom(Geometry{});
        m_materials.clear();
        m_objects.clear();
        m_components.clear();
        m_instances.clear();
        m_lights.clear();
        m_views.clear();
        m_panoramas.clear();
        m_heliodons.clear();
        m_lightGroups.clear();
        m_layers.clear();
    }

    // Reports a file it cannot use by throwing; read turns that into false and an error text.
    void readScene(const XIXMLElement& root) {
        const XIXMLElement* scene = root.FindElement(kRootTag);
        if (!scene)
            Quorin::QrThrow::Signal("Scene file: no <%s> element (not a scene file of this format)",
                                    kRootTag);
        // The default of 0 differs from kFormat, so a scene element without a format number is
        // refused too.
        const int format = getInt(*scene, "format", 0);
        if (format != kFormat)
            Quorin::QrThrow::Signal("Scene file: format %d is not read (only format %d)", format, kFormat);
        m_model.readFrom(child(*scene, Model::kTag));
        m_geometry.readFrom(child(*scene, "Geometry"));
        m_materials.readFrom(*scene, "Materials");
        m_objects.readFrom(*scene, "Objects");
        m_components.readFrom(*scene, "Components");
        m_instances.readFrom(*scene, "ObjectInstances");
        m_lights.readFrom(*scene, "Lights");
        m_views.readFrom(*scene, "Views");
        m_panoramas.readFrom(*scene, "Panoramas");
        m_heliodons.readFrom(*scene, "Heliodons");
        m_lightGroups.readFrom(*scene, "LightGroups");
        m_layers.readFrom(*scene, "Layers");
    }

    // Starts at 1 for the caller of newSlnMgr: a single release without any addRef deletes the
    // manager.
    int m_references = 1;
    // May be null. It is not owned, so it must outlive the manager.
    ISlnFeedback* m_feedback;
    std::string m_lastError;
    Model m_model;
    Geometry m_geometry;
    MaterialList m_materials;
    ObjectList<ISlnObject, Object> m_objects;
    ObjectList<ISlnComponent, Component> m_components;
    ObjectList<ISlnObjectInstance, ObjectInstance> m_instances;
    LightList m_lights;
    ObjectList<ISlnView, View> m_views;
    ObjectList<ISlnPanoramaView, PanoramaView> m_panoramas;
    ObjectList<ISlnHeliodon, Heliodon> m_heliodons;
    ObjectList<ISlnLightGroup, LightGroup> m_lightGroups;
    ObjectList<ISlnLayer, Layer> m_layers;
};

} // namespace
} // namespace csln9

// Sets *out to null for any version but eSlnVersion50, so callers must test it. Otherwise the
// caller owns one reference and gives it back with release.
void ISlnMgr::newSlnMgr(ISlnMgr** out, EVersionSLN version, ISlnFeedback* feedback) {
    if (!out)
        return;
    *out = version == eSlnVersion50 ? new csln9::SlnMgr(feedback) : nullptr;
}
