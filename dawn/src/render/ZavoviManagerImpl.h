#pragma once

// The private part of the zavovi manager, shared by the files that implement it: the manager
// itself (ZavoviManager.cpp), the mirroring of change markers (ZavoviMirror.cpp), the world's
// instances and environment (ZavoviWorld.cpp), the view feedback (ZavoviFeedback.cpp) and the
// per-tick update (ZavoviUpdate.cpp).

#include "render/OverlayPick.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/ARTGeometry.h"
#include "render/zavovi/REDsdk.h"

#include "api/BoundingBox3.h"
#include "document/SelectionObserver.h"

#include "ART/GICaches.h"
#include "RED/ITransformShape.h"
#include "RED/Matrix.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorin::dawn {

class Registry;
struct RedComponent;

class ZavoviManager::Impl final : public SelectionObserver {
public:
    Impl(ZavoviManager& owner, Document& document, foundation::TaskList& tasks);
    ~Impl();

    void selectionChanged(const std::vector<entt::entity>& selection, std::uint64_t context) override;

    // Start-up and the frame budget (ZavoviManager.cpp).
    bool initialize();
    void release();
    void setOrigin(const RED::Matrix& origin);
    // One step of the frame budget; `inBackground` draws its picture on the kit's thread.
    void draw(bool force, bool inBackground = false);
    void addFrames(std::uint32_t frames) {
        m_frameBudget += frames;
        m_pictureStale = true;
    }
    void touchEnvironment();
    void touchVisibilityConfig();
    [[nodiscard]] Registry& registry() const;
    // The first entity selected in a context, or null.
    [[nodiscard]] entt::entity firstSelected(std::uint64_t context) const;
    // The instances the selected visibility configuration hides.
    using EntitySet = std::unordered_set<entt::entity>;
    [[nodiscard]] EntitySet hiddenEntities() const;
    [[nodiscard]] static std::uint32_t key(entt::entity entity) {
        return static_cast<std::uint32_t>(entt::to_integral(entity));
    }

    // The world (ZavoviWorld.cpp).
    void startWorld(RED::IWindow* window);
    void restart(RED::IWindow* window);
    void stopWorld();
    bool startWorldAndRebuild(RED::IWindow* window);
    void rebuildInstances();
    void updateEnvironment(RED::IWindow* window, entt::entity environment);
    void applyVisibilityConfig(entt::entity configuration);
    void isolate(entt::entity entity);
    BakeOutcome bakeGlobalIllumination(void (*callback)(float, void*), const glm::vec3& cameraPosition,
                                       const glm::vec3& sunDirection, void* userData, BakeFailure* failure);
    void cancelBake();
    void clearWorldCaches();
    [[nodiscard]] PickResult resolvePick(const zavovi::WorldPick& pick) const;
    // Puts the instance's geometry into the world at `_origin` x its world matrix, or takes it
    // out.
    void updateInstanceGeometry(entt::entity entity, bool visible);
    void setRedComponentMatrix(entt::entity entity, const RED::Matrix& matrix);
    void setInstanceMatrix(entt::entity entity, const RED::Matrix& matrix);
    // The world geometry of the definition an instance shows (made and cached on first use), or
    // null.
    [[nodiscard]] std::shared_ptr<RED::Object> definitionGeometry(entt::entity instance);
    // A new world geometry instance of the definition linked from the instance, stored as the
    // instance's entry (hidden); false when the definition has no shape.
    bool makeInstanceGeometry(entt::entity instance);
    // A world instance of the definition's geometry for the instance entity; the document's
    // ground is made the real-time view's backdrop, which the scene's own ground (a site at the
    // ground's height) wins over.
    [[nodiscard]] RED::Object* newInstanceGeometry(entt::entity instance, RED::ObjectRef geometry) const;

    // The render managers (ZavoviManagers.cpp), the one file that knows their types.
    enum class DefinitionKind { Object, Light };
    void createManagers();
    void destroyManagers();
    void pruneManagers();
    void clearManagers();
    // Empties the world geometry caches of the light and the object definitions.
    void clearDefinitionGeometries();
    void setShadowMaps(bool enable);
    [[nodiscard]] std::shared_ptr<RED::Object> definitionShape(entt::entity definition, DefinitionKind kind);
    [[nodiscard]] std::shared_ptr<RED::Object> wireframeShape(entt::entity definition);
    // The manager's cached world geometry of a definition, made on first use; null without shape.
    [[nodiscard]] std::shared_ptr<RED::Object> cachedDefinitionGeometry(entt::entity definition,
                                                                        DefinitionKind kind);
    // Forgets the cached world geometry of a definition (its shape changed).
    void dropDefinitionGeometry(entt::entity definition, DefinitionKind kind);
    // Puts the definition's materials (objects) or light (lights) into a world geometry.
    void dressGeometry(entt::entity definition, DefinitionKind kind, RED::Object* geometry);
    bool updateDefinitionShape(entt::entity definition, DefinitionKind kind);
    void updateWireframeDefinition(entt::entity definition);
    // Hands the wireframe outlines built off the GUI thread to their line shapes; true when one was.
    bool finishWireframeOutlines();
    bool updateMeshShape(entt::entity mesh);
    bool updateKitMaterial(entt::entity material);
    void updateWireframeMaterial(entt::entity material);
    [[nodiscard]] std::vector<int> updateArtMaterials(entt::entity material, RED::Object* geometry);
    [[nodiscard]] std::shared_ptr<RED::Object> kitMaterial(entt::entity material);
    [[nodiscard]] std::optional<entt::entity> definitionOfShape(const RED::Object* shape) const;
    [[nodiscard]] std::optional<entt::entity> materialOfKit(const RED::Object* material) const;
    [[nodiscard]] std::shared_ptr<RED::Object> partShape(entt::entity highlightDefinition, entt::entity mesh,
                                                         entt::entity material, std::int32_t part);

    // Mirroring of the change markers (ZavoviMirror.cpp).
    [[nodiscard]] bool hasInstancesToMirror() const;
    bool updateAwake();
    template <class Overlay> void updateOverlayComponent();
    bool updateTransforms();
    template <class Links> void updateLinks(DefinitionKind kind);
    template <class Links> void updateDefinitions(DefinitionKind kind);
    template <class Links>
    void rebuildInstancesOf(entt::entity definition, DefinitionKind kind, const std::vector<entt::entity>& instances,
                            const EntitySet& hidden);
    template <class Marker> bool updateMaterialsOf();
    template <class Marker> void updateHeliodonOf(RED::IWindow* window);
    void updateLightLinks();
    void updateObjectLinks();
    void updateLightDefinitions();
    void updateObjectDefinitions();
    bool updateMeshes();
    bool updateMaterials();
    void updateHeliodon(RED::IWindow* window);
    bool removeDeadInstances();
    // `detachPlaced` false keeps the target gizmos placed before in this tick in the views.
    template <class Overlay, class RedMesh>
    bool placeTargetGizmo(entt::entity entity, entt::entity overlay, const glm::vec3& target,
                          bool detachPlaced = true);
    template <class RedMesh> void detachGizmoMeshes();
    [[nodiscard]] BoundingBox3 sceneBounds() const;

    // Overlay placement (ZavoviOverlays.cpp): one system per kind of gizmo, each true when it
    // shows something over the real-time view. Without a target every overlay leaves the world.
    void updateOverlays(const ArtRenderTarget* art);
    bool updateGizmo(const ArtRenderTarget& art);
    bool updateHighlight();
    bool updateCompass(const ArtRenderTarget& art);
    bool updateLightGizmos();
    bool updateSafeFrame(const ArtRenderTarget& art);
    bool updateBoundingBoxes();
    bool updateCameraGizmo();
    bool updateGrid();
    // Gives the overlay entity of the kind its shape when its definition link changed; its
    // RedComponent (valid until a RedComponent is removed), or null while it has none.
    template <class Tag> RedComponent* refreshOverlay();
    // Takes the auxiliary transform of every component of the kind off the auxiliary root.
    template <class RedMesh> void detachAuxiliaryCopies();
    [[nodiscard]] std::vector<entt::entity> selectedInScene() const;
    // The camera selected as the current view, or null.
    [[nodiscard]] entt::entity currentCamera() const;
    // A pick of the overlays in document terms: the point, the normal and the gizmo handle.
    [[nodiscard]] PickResult resolveOverlayPick(const zavovi::WorldPick& pick) const;
    // Notes an overlay placed over the real-time view at `matrix`: the mesh of the overlay
    // entity's definition with the handles of its materials, or with `part` only that section of
    // the definition `shown`'s mesh (the highlight).
    void noteOverlayShown(entt::entity overlay, const glm::mat4& matrix, entt::entity shown = entt::null,
                          std::int32_t part = -1);
    // The overlay entity's definition as an overlay shown at `matrix`, or as `noteOverlayShown`
    // says, the highlight's part; without a mesh when its mesh has no asset.
    [[nodiscard]] OverlayShown overlayShown(entt::entity overlay, const glm::mat4& matrix,
                                            entt::entity shown = entt::null, std::int32_t part = -1) const;
    // Notes the gizmos that hang in the auxiliary views where the kit has them, for picks there
    // while a picture is drawn.
    void noteAuxiliaryOverlays();
    // Gives a transform gizmo's handle the gizmo's centre as the reference of its drag.
    void setHandleOrigin(PickResult& result) const;

    // The per-tick update (ZavoviUpdate.cpp).
    void update(RED::IWindow* window, const std::shared_ptr<ArtRenderTarget>& art);
    void updateEnvironmentSettings(RED::IWindow* window);
    bool updateVisibility();
    // Moves the six auxiliary cameras onto the faces of the box around the origin, the scene and
    // the cameras, grown by 5; an automatic move never marks a clean document modified.
    void fitAuxiliaryCameras();

    // View feedback (ZavoviFeedback.cpp).
    void setHoveredMaterial(entt::entity material);
    void setHighlightedSubmesh(entt::entity definition, std::int32_t part);
    void setGizmoHandleColor(std::uint32_t handle, std::uint64_t slot, const glm::vec4& color);

    struct Managers;
    struct ManagersDeleter {
        void operator()(Managers* managers) const;
    };

    ZavoviManager* m_owner;
    SelectionManager* m_selection;
    Document* m_document;
    foundation::TaskList* m_tasks;
    // The render managers, in the order they are built: texture, material, mesh, definition,
    // wireframe material, wireframe definition, light.
    std::unique_ptr<Managers, ManagersDeleter> m_managers;
    zavovi::ARTGeometry m_instanceGeometries;
    RED::Matrix m_origin;
    zavovi::KitPtr<RED::ITransformShape> m_root;
    zavovi::KitPtr<RED::ITransformShape> m_rootAuxiliary;
    zavovi::KitPtr<RED::ITransformShape> m_rootCustomShape;
    std::uint32_t m_frameBudget = 0;
    // The last update mirrored a whole tick's share of new or relinked instances: more may wait.
    bool m_instancesLeft = false;
    // Something the world draws changed since its last picture. The kit draws the same picture
    // again from the same scene, so a budgeted frame is drawn only while this is set; the frames
    // left in the budget then pass without a picture.
    bool m_pictureStale = false;
    // The pictures the budget has drawn, counted from the start.
    std::uint64_t m_picturesDrawn = 0;
    // A picture drawn on the kit's thread that has not been taken back yet, and whether it is a
    // step of the ray-traced pictures (which counts as no picture of the world).
    bool m_pictureUnderWay = false;
    bool m_tracingUnderWay = false;
    std::optional<ART::GICaches> m_giCaches;
    // Set on the GUI thread, read and cleared on the bake's thread.
    std::atomic<bool> m_bakeCancelled{false};
    // Stands between the kit's bake and the caller's progress callback, so that a cancel raised
    // before the kit's bake began still stops it.
    struct BakeRelay {
        Impl* impl;
        void (*callback)(float, void*);
        void* userData;
        bool stopSent = false;
        static void report(float fraction, void* data);
    };
    // The instance a definition's thumbnail shows alone, while the others are taken out of the
    // world; null when the world shows what the visibility configuration says.
    entt::entity m_isolated = entt::null;
    std::optional<entt::entity> m_hoveredMaterial;
    // Where the transform gizmo stands in the world (the centre of its rotation ring), while shown.
    std::optional<glm::vec3> m_gizmoOrigin;
    // The overlays placed over the real-time view when they were last placed, as the world shows
    // them until they are placed again: what a pick of them answers while a picture is drawn.
    std::vector<OverlayShown> m_overlaysShown;
    // The same of the gizmos the auxiliary views pick, placed in the auxiliary root's space.
    std::vector<OverlayShown> m_auxiliaryOverlaysShown;
    std::optional<std::pair<entt::entity, std::int32_t>> m_highlightedPart;
    bool m_compassVisible = false;
    bool m_selectionBoxesVisible = false;
};

} // namespace quorin::dawn
