/*
 * Lets a test see which notifications a document sends, to which observer lists and in what order.
 * A recorder derives from an observer interface, which is given the document, and from
 * RecorderBase, which turns each call into one line of text. OpsRecorder supplies the
 * notifications common to entity interfaces, and the scene-item, asset, environment and camera
 * recorders extend it. ListRecorders creates a whole set over a single log, and eventsOf picks out
 * the entries a test cares about. The recorders hold only a pointer to the log, so it must outlive
 * them.
 */
#pragma once

// Observers that write what they hear into one shared log, as "<label>.<operation>" followed by
// the entity's index where the operation has one, so that a test can compare the lists reached
// and their order with one expected list.

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::test {

using EventLog = std::vector<std::string>;

// to_entity drops the version and leaves the index, so the text stays short and predictable. Two
// entities that used the same index one after the other therefore read alike in a log.
[[nodiscard]] inline std::string entityText(entt::entity entity) {
    return std::to_string(entt::to_entity(entity));
}

// The label and the log that every recorder writes to.
class RecorderBase {
public:
    // The log is borrowed, not copied: entries from different recorders can interleave in it, and
    // the caller may clear it between steps.
    RecorderBase(std::string label, EventLog& log) : m_label(std::move(label)), m_log(&log) {}

protected:
    // For operations without an entity, such as "DocumentObserver.modifiedChanged". It can be
    // const because it appends through the pointer and leaves the recorder itself unchanged.
    void record(std::string_view operation) const {
        m_log->push_back(m_label + "." + std::string(operation));
    }
    // The index follows one space after the operation: label "MeshObserver", operation "added" and
    // index 5 give "MeshObserver.added 5".
    void record(std::string_view operation, entt::entity entity) const {
        m_log->push_back(m_label + "." + std::string(operation) + " " + entityText(entity));
    }

private:
    std::string m_label;
    EventLog* m_log;
};

// Records the four entity notifications of an interface with the Observer base.
template <typename Interface> class OpsRecorder : public Interface, protected RecorderBase {
public:
    // RecorderBase is a protected base, so derived recorders can call record while a test holding
    // a recorder cannot write entries of its own.
    OpsRecorder(dawn::Document& document, std::string label, EventLog& log)
        : Interface(document), RecorderBase(std::move(label), log) {}
    virtual ~OpsRecorder() = default;

    // The new name, lock state and type are left out of the entries; a test that needs them has to
    // ask the document. Because of "override", an interface that lacks one of these notifications
    // does not compile with this template.
    void nameChanged(entt::entity entity, const std::string&) override { record("nameChanged", entity); }
    void lockChanged(entt::entity entity, bool) override { record("lockChanged", entity); }
    void added(entt::entity entity, dawn::Archetype::Type) override { record("added", entity); }
    void removed(entt::entity entity, dawn::Archetype::Type) override { record("removed", entity); }
};

// Adds the placement, hierarchy and script notifications of the scene-item interfaces.
template <typename Interface> class SceneItemRecorder : public OpsRecorder<Interface> {
public:
    using OpsRecorder<Interface>::OpsRecorder;

    // "this->" is required here: the base class depends on the template parameter, so the compiler
    // would not look into it for a plain record. The recorders below that derive from a concrete
    // OpsRecorder can do without it.
    void transformChanged(entt::entity entity, const dawn::Transform&) override {
        this->record("transformChanged", entity);
    }
    void positionChanged(entt::entity entity, const glm::vec3&) override {
        this->record("positionChanged", entity);
    }
    void rotationChanged(entt::entity entity, const glm::vec3&) override {
        this->record("rotationChanged", entity);
    }
    void scaleChanged(entt::entity entity, const glm::vec3&) override {
        this->record("scaleChanged", entity);
    }
    // The entity is the one whose parent changed; the new parent is not logged.
    void parentChanged(entt::entity entity, entt::entity) override { this->record("parentChanged", entity); }
    void childrenChanged(entt::entity entity, const std::vector<entt::entity>&) override {
        this->record("childrenChanged", entity);
    }
    void scriptChanged(entt::entity entity, const std::string&) override {
        this->record("scriptChanged", entity);
    }
};

class AssetRecorder final : public OpsRecorder<dawn::AssetObserver> {
public:
    using OpsRecorder::OpsRecorder;

    void uriChanged(entt::entity entity, const dawn::Uri&) override { record("uriChanged", entity); }
    // The counts go into the operation text because the entity is written last: from 0 to 1 on
    // index 5 reads "AssetObserver.useCountChanged 0->1 5" under that label. A search for
    // "useCountChanged" still finds it whatever the counts are.
    void useCountChanged(entt::entity entity, std::uint32_t previous, std::uint32_t current) override {
        record("useCountChanged " + std::to_string(previous) + "->" + std::to_string(current), entity);
    }
    void thumbnailChanged(entt::entity entity, const dawn::Thumbnail&) override {
        record("thumbnailChanged", entity);
    }
};

// Repeats scriptChanged instead of building on SceneItemRecorder, which would also require the
// interface to have the placement and hierarchy notifications.
class EnvironmentRecorder final : public OpsRecorder<dawn::EnvironmentObserver> {
public:
    using OpsRecorder::OpsRecorder;

    void modeChanged(entt::entity entity, const dawn::HeliodonMode&) override {
        record("modeChanged", entity);
    }
    void dateChanged(entt::entity entity, const dawn::Date&) override { record("dateChanged", entity); }
    void timeChanged(entt::entity entity, const dawn::Time&) override { record("timeChanged", entity); }
    void sunPositionChanged(entt::entity entity, const dawn::SunPosition&) override {
        record("sunPositionChanged", entity);
    }
    void scriptChanged(entt::entity entity, const std::string&) override { record("scriptChanged", entity); }
};

// Records the camera placement notifications, and the focal and post-process ones where the
// interface has them.
template <typename Interface> class CameraRecorder final : public OpsRecorder<Interface> {
public:
    using OpsRecorder<Interface>::OpsRecorder;

    // The whole transform, the position and the target have separate operations, so a test can
    // tell which of them the document announced for one edit.
    void targetedTransformChanged(entt::entity entity, const dawn::TargetedTransform&) override {
        this->record("targetedTransformChanged", entity);
    }
    void targetedPositionChanged(entt::entity entity, const glm::vec3&) override {
        this->record("targetedPositionChanged", entity);
    }
    void targetChanged(entt::entity entity, const glm::vec3&) override {
        this->record("targetChanged", entity);
    }
};

// CameraRecorder is final and cannot be extended, so its placement overrides appear here again
// beside those for the field of view and the exposure.
class PerspectiveCameraRecorder final : public OpsRecorder<dawn::CameraObserver> {
public:
    using OpsRecorder::OpsRecorder;

    void targetedTransformChanged(entt::entity entity, const dawn::TargetedTransform&) override {
        record("targetedTransformChanged", entity);
    }
    void targetedPositionChanged(entt::entity entity, const glm::vec3&) override {
        record("targetedPositionChanged", entity);
    }
    void targetChanged(entt::entity entity, const glm::vec3&) override { record("targetChanged", entity); }
    // The value is dropped, so two changes in a row leave two identical entries.
    void fovChanged(entt::entity entity, double) override { record("fovChanged", entity); }
    void exposureCorrectionChanged(entt::entity entity, double) override {
        record("exposureCorrectionChanged", entity);
    }
};

// The texture-settings and script notifications of a material model's list (or of the shared
// texture-settings list, which has no script).
template <typename Interface> class TextureSettingsRecorder final : public Interface, protected RecorderBase {
public:
    // Derives from the interface directly, not from OpsRecorder, so names, locks, additions and
    // removals leave no entry here.
    TextureSettingsRecorder(dawn::Document& document, std::string label, EventLog& log)
        : Interface(document), RecorderBase(std::move(label), log) {}
    virtual ~TextureSettingsRecorder() = default;

    void textureOffsetChanged(entt::entity entity, const glm::vec2&) override {
        record("textureOffsetChanged", entity);
    }
    void textureRotationChanged(entt::entity entity, const glm::vec3&) override {
        record("textureRotationChanged", entity);
    }
    void textureScaleChanged(entt::entity entity, const glm::vec2&) override {
        record("textureScaleChanged", entity);
    }
    void textureWrapChanged(entt::entity entity, const glm::bvec2&) override {
        record("textureWrapChanged", entity);
    }
};

// Of the texture settings only the offset leaves an entry here, which is enough to show that a
// material model's list was reached. TextureSettingsRecorder is the one that tells rotation, scale
// and wrap apart.
template <typename Interface> class MaterialModelRecorder final : public Interface, protected RecorderBase {
public:
    MaterialModelRecorder(dawn::Document& document, std::string label, EventLog& log)
        : Interface(document), RecorderBase(std::move(label), log) {}
    virtual ~MaterialModelRecorder() = default;

    void textureOffsetChanged(entt::entity entity, const glm::vec2&) override {
        record("textureOffsetChanged", entity);
    }
    void scriptChanged(entt::entity entity, const std::string&) override { record("scriptChanged", entity); }
};

class DocumentRecorder final : public dawn::DocumentObserver, protected RecorderBase {
public:
    // The label is fixed because only one interface is involved, unlike the templates, whose label
    // the caller must supply.
    DocumentRecorder(dawn::Document& document, EventLog& log)
        : DocumentObserver(document), RecorderBase("DocumentObserver", log) {}
    virtual ~DocumentRecorder() = default;

    void modifiedChanged() override { record("modifiedChanged"); }
};

class ProjectSettingsRecorder final : public dawn::ProjectSettingsObserver, protected RecorderBase {
public:
    ProjectSettingsRecorder(dawn::Document& document, EventLog& log)
        : ProjectSettingsObserver(document), RecorderBase("ProjectSettingsObserver", log) {}
    virtual ~ProjectSettingsRecorder() = default;

    // The path becomes part of the entry, as in "ProjectSettingsObserver.hdriChanged sky.hdr".
    // string() keeps the platform's own path format, so an expected entry is best built with
    // string() too.
    void hdriChanged(const std::filesystem::path& path) override { record("hdriChanged " + path.string()); }
    void atlasChanged(const std::filesystem::path& path) override { record("atlasChanged " + path.string()); }
};

// One recorder on every list that the routing and the BroadcastObserver reach, each labelled
// with its interface's name, attached after the document's own observers.
struct ListRecorders {
    // All recorders share the one log, so its entries show the order across lists and not just
    // within one. The labels are plain text that nothing ties to the types: a wrong one compiles
    // and shows up only as an unexpected entry.
    ListRecorders(dawn::Document& document, EventLog& log)
        : archetype(document, "ArchetypeObserver", log), asset(document, "AssetObserver", log),
          sceneGraphItem(document, "SceneGraphItemObserver", log),
          instance(document, "InstanceObserver", log), ground(document, "GroundObserver", log),
          groupInstance(document, "GroupInstanceObserver", log),
          objectInstance(document, "ObjectInstanceObserver", log),
          lightInstance(document, "LightInstanceObserver", log),
          objectDefinition(document, "ObjectDefinitionObserver", log),
          environment(document, "EnvironmentObserver", log),
          lightDefinition(document, "LightDefinitionObserver", log),
          material(document, "MaterialObserver", log), mesh(document, "MeshObserver", log),
          texture(document, "TextureObserver", log), baking(document, "BakingObserver", log),
          render(document, "RenderObserver", log),
          visibilityConfig(document, "VisibilityConfigObserver", log),
          camera(document, "CameraObserver", log), orthoCamera(document, "OrthoCameraObserver", log),
          textureSettings(document, "TextureSettingsObserver", log),
          realistic(document, "RealisticMaterialObserver", log),
          pbrMetallic(document, "PbrMetallicMaterialObserver", log),
          emissive(document, "EmissiveMaterialObserver", log), water(document, "WaterMaterialObserver", log),
          overlay(document, "OverlayMaterialObserver", log), documentObserver(document, log),
          projectSettings(document, log) {}

    // Members are built in the order of declaration, whatever the initialiser list says, so this
    // order decides in which order the recorders are created on the document. Keep both lists in
    // step when adding one, and expect logs to change if members are moved.
    OpsRecorder<dawn::ArchetypeObserver> archetype;
    AssetRecorder asset;
    SceneItemRecorder<dawn::SceneGraphItemObserver> sceneGraphItem;
    SceneItemRecorder<dawn::InstanceObserver> instance;
    SceneItemRecorder<dawn::GroundObserver> ground;
    SceneItemRecorder<dawn::GroupInstanceObserver> groupInstance;
    SceneItemRecorder<dawn::ObjectInstanceObserver> objectInstance;
    SceneItemRecorder<dawn::LightInstanceObserver> lightInstance;
    OpsRecorder<dawn::ObjectDefinitionObserver> objectDefinition;
    EnvironmentRecorder environment;
    OpsRecorder<dawn::LightDefinitionObserver> lightDefinition;
    OpsRecorder<dawn::MaterialObserver> material;
    OpsRecorder<dawn::MeshObserver> mesh;
    OpsRecorder<dawn::TextureObserver> texture;
    OpsRecorder<dawn::BakingObserver> baking;
    OpsRecorder<dawn::RenderObserver> render;
    OpsRecorder<dawn::VisibilityConfigObserver> visibilityConfig;
    PerspectiveCameraRecorder camera;
    CameraRecorder<dawn::OrthoCameraObserver> orthoCamera;
    // The shared list gets the recorder with the full set of texture settings; the material models
    // below are watched for offset and script.
    TextureSettingsRecorder<dawn::TextureSettingsObserver> textureSettings;
    MaterialModelRecorder<dawn::RealisticMaterialObserver> realistic;
    MaterialModelRecorder<dawn::PbrMetallicMaterialObserver> pbrMetallic;
    MaterialModelRecorder<dawn::EmissiveMaterialObserver> emissive;
    MaterialModelRecorder<dawn::WaterMaterialObserver> water;
    MaterialModelRecorder<dawn::OverlayMaterialObserver> overlay;
    DocumentRecorder documentObserver;
    ProjectSettingsRecorder projectSettings;
};

// The entries of `log` that contain `text` (an operation, a list, or "<list>.<operation>"), in
// order. Operation names are camel case, so "positionChanged" does not find
// "targetedPositionChanged".
[[nodiscard]] inline EventLog eventsOf(const EventLog& log, std::string_view text) {
    EventLog found;
    for (const std::string& entry : log) {
        // A plain substring test: "InstanceObserver.added" also finds "GroupInstanceObserver.added
        // 3", and "added 1" also finds "added 12". Where that matters, compare whole entries
        // instead. An empty text matches every entry.
        if (entry.find(text) != std::string::npos) {
            found.push_back(entry);
        }
    }
    // The result is a copy, so it stays as it is when the log grows or is cleared later.
    return found;
}

} // namespace quorin::test
