#pragma once

// The observer interfaces of the document's entities, in the order of the document's lists.
// An interface with the Observer base also hears of names, locks, additions and removals of
// the entities of its kind: the document routes those four notifications from its
// ArchetypeObserver list to the lists of the entity's families and kind.

#include "document/Document.h"
#include "document/EntityEnums.h"
#include "document/LightType.h"
#include "document/MaterialChannels.h"
#include "document/RenderQuality.h"
#include "document/Uri.h"
#include "document/observers/MixinObservers.h"
#include "document/observers/Observer.h"
#include "heliodon/GeoCoords.h"
#include "io/Thumbnail.h"

#include "foundation/observer/SubjectObserver.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

// Every entity of the document, whatever its kind. The document itself is the first observer
// of this list and routes what it hears to the kind lists.
class ArchetypeObserver : public Observer<Document, ArchetypeObserver> {
public:
    using Observer::Observer;

protected:
    ~ArchetypeObserver() = default;
};

// Entities made from assets (definitions, materials, meshes, textures, cameras and the other
// kinds with an address, a thumbnail and a use count).
class AssetObserver : public Observer<Document, AssetObserver> {
public:
    using Observer::Observer;

    virtual void uriChanged(entt::entity /*entity*/, const Uri& /*uri*/) {}
    // A link to the entity was added or removed: the use count before and after.
    virtual void useCountChanged(entt::entity /*entity*/, std::uint32_t /*previous*/,
                                 std::uint32_t /*current*/) {}
    virtual void thumbnailChanged(entt::entity /*entity*/, const Thumbnail& /*thumbnail*/) {}

protected:
    ~AssetObserver() = default;
};

class FocalObserver : public foundation::SubjectObserver<Document, FocalObserver>, public BaseFocalObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~FocalObserver() = default;
};

class PostProcessObserver : public foundation::SubjectObserver<Document, PostProcessObserver>,
                            public BasePostProcessObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~PostProcessObserver() = default;
};

class ScriptObserver : public foundation::SubjectObserver<Document, ScriptObserver>,
                       public BaseScriptObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~ScriptObserver() = default;
};

// The project settings, of which a document has one: no entity is passed.
class ProjectSettingsObserver : public foundation::SubjectObserver<Document, ProjectSettingsObserver> {
public:
    using SubjectObserver::SubjectObserver;

    virtual void projectNameChanged(const std::string& /*name*/) {}
    virtual void atlasChanged(const std::filesystem::path& /*path*/) {}
    virtual void hdriChanged(const std::filesystem::path& /*path*/) {}
    virtual void geoCoordsChanged(const GeoCoords& /*coords*/) {}
    // Hours east of Greenwich.
    virtual void timezoneChanged(double /*hours*/) {}
    // Degrees.
    virtual void northAngleChanged(double /*degrees*/) {}

protected:
    ~ProjectSettingsObserver() = default;
};

class BakingObserver : public Observer<Document, BakingObserver> {
public:
    using Observer::Observer;

    virtual void filteringPositionsSpacingChanged(entt::entity /*entity*/, double /*value*/) {}
    virtual void cacheSamplesCountChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void cacheLightsSamplingRateChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void cacheHemiSamplingRateChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void cacheInterpSamplesCountChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void estimatorSamplingRateChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void estimatorInterpSamplesCountChanged(entt::entity /*entity*/, std::uint32_t /*value*/) {}
    virtual void cacheMergeBorderShrinkChanged(entt::entity /*entity*/, double /*value*/) {}

protected:
    ~BakingObserver() = default;
};

class RenderObserver : public Observer<Document, RenderObserver> {
public:
    using Observer::Observer;

    virtual void visibilityConfigChanged(entt::entity /*entity*/, entt::entity /*config*/) {}
    virtual void cameraChanged(entt::entity /*entity*/, entt::entity /*camera*/) {}
    virtual void environmentChanged(entt::entity /*entity*/, entt::entity /*environment*/) {}
    virtual void qualityChanged(entt::entity /*entity*/, RenderQuality /*quality*/) {}
    virtual void typeChanged(entt::entity /*entity*/, RenderType /*type*/) {}
    virtual void heightChanged(entt::entity /*entity*/, std::uint32_t /*pixels*/) {}
    // The width the user gave with the height; 0 for none.
    virtual void widthChanged(entt::entity /*entity*/, std::uint32_t /*pixels*/) {}
    virtual void qivonChanged(entt::entity /*entity*/, bool /*qivon*/) {}
    virtual void raytracedChanged(entt::entity /*entity*/, bool /*raytraced*/) {}
    virtual void outputPathChanged(entt::entity /*entity*/, const std::filesystem::path& /*path*/) {}

protected:
    ~RenderObserver() = default;
};

class VisibilityConfigObserver : public Observer<Document, VisibilityConfigObserver> {
public:
    using Observer::Observer;

    virtual void hiddenEntitiesChanged(entt::entity /*entity*/, const std::vector<entt::entity>& /*hidden*/) {
    }

protected:
    ~VisibilityConfigObserver() = default;
};

// The shape shared by the scene-item interfaces: the four entity notifications, the placement
// and hierarchy, and the script. Each interface is its own list.
template <typename Interface>
class BaseSceneItemObserver : public Observer<Document, Interface>,
                              public BaseSceneGraphObserver,
                              public BaseScriptObserver {
public:
    using Observer<Document, Interface>::Observer;

protected:
    ~BaseSceneItemObserver() = default;
};

// Every scene item: groups, object and light instances, the ground. This list hears every
// transform and hierarchy change; the kind lists hear positions, rotations, scales and the
// hierarchy through the document's BroadcastObserver.
class SceneGraphItemObserver : public BaseSceneItemObserver<SceneGraphItemObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

protected:
    ~SceneGraphItemObserver() = default;
};

// Object instances, light instances and the ground.
class InstanceObserver : public BaseSceneItemObserver<InstanceObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

protected:
    ~InstanceObserver() = default;
};

class GroundObserver : public BaseSceneItemObserver<GroundObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

protected:
    ~GroundObserver() = default;
};

class GroupInstanceObserver : public BaseSceneItemObserver<GroupInstanceObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

protected:
    ~GroupInstanceObserver() = default;
};

class ObjectInstanceObserver : public BaseSceneItemObserver<ObjectInstanceObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

    // The definition the instance shows, and the one it showed before.
    virtual void definitionChanged(entt::entity /*entity*/, entt::entity /*definition*/,
                                   entt::entity /*previous*/) {}

protected:
    ~ObjectInstanceObserver() = default;
};

class ObjectDefinitionObserver : public Observer<Document, ObjectDefinitionObserver> {
public:
    using Observer::Observer;

    virtual void meshChanged(entt::entity /*entity*/, entt::entity /*mesh*/) {}
    virtual void materialsChanged(entt::entity /*entity*/, const std::vector<entt::entity>& /*materials*/,
                                  const std::vector<entt::entity>& /*previous*/) {}
    virtual void materialAssigned(entt::entity /*entity*/, entt::entity /*material*/,
                                  entt::entity /*previous*/, std::size_t /*slot*/) {}
    virtual void materialSlotsChanged(entt::entity /*entity*/,
                                      const std::vector<std::string>& /*slotNames*/) {}
    // The slot names should be read again.
    virtual void materialSlotsReset(entt::entity /*entity*/) {}

protected:
    ~ObjectDefinitionObserver() = default;
};

class HeliodonObserver : public foundation::SubjectObserver<Document, HeliodonObserver>,
                         public BaseHeliodonObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~HeliodonObserver() = default;
};

class EnvironmentObserver : public Observer<Document, EnvironmentObserver>,
                            public BaseHeliodonObserver,
                            public BaseScriptObserver {
public:
    using Observer::Observer;

protected:
    ~EnvironmentObserver() = default;
};

class LightInstanceObserver : public BaseSceneItemObserver<LightInstanceObserver> {
public:
    using BaseSceneItemObserver::BaseSceneItemObserver;

    virtual void definitionChanged(entt::entity /*entity*/, entt::entity /*definition*/,
                                   entt::entity /*previous*/) {}
    virtual void targetDistanceChanged(entt::entity /*entity*/, float /*distance*/) {}

protected:
    ~LightInstanceObserver() = default;
};

class LightDefinitionObserver : public Observer<Document, LightDefinitionObserver> {
public:
    using Observer::Observer;

    virtual void enabledChanged(entt::entity /*entity*/, bool /*enabled*/) {}
    // Told before the cone angle is rewritten for the type.
    virtual void lightTypeChanged(entt::entity /*entity*/, LightType /*type*/) {}
    virtual void colorChanged(entt::entity /*entity*/, const glm::vec3& /*color*/) {}
    virtual void intensityChanged(entt::entity /*entity*/, float /*intensity*/) {}
    virtual void angleChanged(entt::entity /*entity*/, float /*degrees*/) {}
    virtual void falloffChanged(entt::entity /*entity*/, float /*falloff*/) {}

protected:
    ~LightDefinitionObserver() = default;
};

class MaterialObserver : public Observer<Document, MaterialObserver> {
public:
    using Observer::Observer;

    virtual void modelChanged(entt::entity /*entity*/, MaterialModel /*model*/) {}
    // Field 0 is the model section, 1 the texture settings, 2 the third section.
    virtual void visibilityChanged(entt::entity /*entity*/, int /*field*/,
                                   MaterialVisibility /*visibility*/) {}

protected:
    ~MaterialObserver() = default;
};

class TextureSettingsObserver : public foundation::SubjectObserver<Document, TextureSettingsObserver>,
                                public BaseTextureSettingsObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~TextureSettingsObserver() = default;
};

// The channels of the materials of one model. The model's list also hears of the material's
// texture settings and script, through the document's BroadcastObserver.
template <typename Interface, typename Channel>
class BaseMaterialChannelObserver : public foundation::SubjectObserver<Document, Interface>,
                                    public BaseTextureSettingsObserver,
                                    public BaseScriptObserver {
public:
    using foundation::SubjectObserver<Document, Interface>::SubjectObserver;

    virtual void channelValueChanged(entt::entity /*entity*/, Channel /*channel*/, const double& /*value*/) {}
    virtual void channelColorChanged(entt::entity /*entity*/, Channel /*channel*/,
                                     const glm::vec3& /*color*/) {}
    // The channel shows a texture: the new one and the one it showed before.
    virtual void channelTextureChanged(entt::entity /*entity*/, Channel /*channel*/, entt::entity /*texture*/,
                                       entt::entity /*previous*/) {}
    // The channel no longer shows a texture.
    virtual void channelTextureRemoved(entt::entity /*entity*/, Channel /*channel*/,
                                       entt::entity /*previous*/) {}
    virtual void channelVisibilityChanged(entt::entity /*entity*/, Channel /*channel*/,
                                          MaterialVisibility /*visibility*/) {}

protected:
    ~BaseMaterialChannelObserver() = default;
};

class RealisticMaterialObserver
    : public BaseMaterialChannelObserver<RealisticMaterialObserver, RealisticMaterialChannel> {
public:
    using BaseMaterialChannelObserver::BaseMaterialChannelObserver;

protected:
    ~RealisticMaterialObserver() = default;
};

class PbrMetallicMaterialObserver
    : public BaseMaterialChannelObserver<PbrMetallicMaterialObserver, PbrMetallicMaterialChannel> {
public:
    using BaseMaterialChannelObserver::BaseMaterialChannelObserver;

protected:
    ~PbrMetallicMaterialObserver() = default;
};

class EmissiveMaterialObserver
    : public BaseMaterialChannelObserver<EmissiveMaterialObserver, EmissiveMaterialChannel> {
public:
    using BaseMaterialChannelObserver::BaseMaterialChannelObserver;

protected:
    ~EmissiveMaterialObserver() = default;
};

class WaterMaterialObserver
    : public BaseMaterialChannelObserver<WaterMaterialObserver, WaterMaterialChannel> {
public:
    using BaseMaterialChannelObserver::BaseMaterialChannelObserver;

protected:
    ~WaterMaterialObserver() = default;
};

// The overlay model's channels hold colours only.
class OverlayMaterialObserver : public foundation::SubjectObserver<Document, OverlayMaterialObserver>,
                                public BaseTextureSettingsObserver,
                                public BaseScriptObserver {
public:
    using SubjectObserver::SubjectObserver;

    virtual void channelColorChanged(entt::entity /*entity*/, OverlayMaterialChannel /*channel*/,
                                     const glm::vec3& /*color*/) {}
    virtual void channelTextureChanged(entt::entity /*entity*/, OverlayMaterialChannel /*channel*/,
                                       entt::entity /*texture*/, entt::entity /*previous*/) {}
    virtual void channelTextureRemoved(entt::entity /*entity*/, OverlayMaterialChannel /*channel*/,
                                       entt::entity /*previous*/) {}
    virtual void channelVisibilityChanged(entt::entity /*entity*/, OverlayMaterialChannel /*channel*/,
                                          MaterialVisibility /*visibility*/) {}

protected:
    ~OverlayMaterialObserver() = default;
};

class MeshObserver : public Observer<Document, MeshObserver> {
public:
    using Observer::Observer;

protected:
    ~MeshObserver() = default;
};

class TextureObserver : public Observer<Document, TextureObserver> {
public:
    using Observer::Observer;

protected:
    ~TextureObserver() = default;
};

// Perspective cameras, the free camera included.
class CameraObserver : public Observer<Document, CameraObserver>,
                       public BaseTargetedTransformObserver,
                       public BaseFocalObserver,
                       public BasePostProcessObserver {
public:
    using Observer::Observer;

    // The camera's flag, set on cameras made from imported views.
    virtual void flagChanged(entt::entity /*entity*/, bool /*flag*/) {}
    // Width over height of its images.
    virtual void ratioChanged(entt::entity /*entity*/, double /*ratio*/) {}

protected:
    ~CameraObserver() = default;
};

// Orthographic cameras; the free camera's additions and removals are told here as well.
class OrthoCameraObserver : public Observer<Document, OrthoCameraObserver>,
                            public BaseTargetedTransformObserver {
public:
    using Observer::Observer;

    virtual void sizeChanged(entt::entity /*entity*/, const glm::vec2& /*size*/) {}
    virtual void clipRangeChanged(entt::entity /*entity*/, const glm::vec2& /*clipRange*/) {}

protected:
    ~OrthoCameraObserver() = default;
};

class TargetedTransformObserver : public foundation::SubjectObserver<Document, TargetedTransformObserver>,
                                  public BaseTargetedTransformObserver {
public:
    using SubjectObserver::SubjectObserver;

protected:
    ~TargetedTransformObserver() = default;
};

// The auxiliary view, of which a document has one.
class AuxiliaryObserver : public foundation::SubjectObserver<Document, AuxiliaryObserver> {
public:
    using SubjectObserver::SubjectObserver;

    virtual void currentCameraChanged(AuxiliaryCamera /*camera*/) {}

protected:
    ~AuxiliaryObserver() = default;
};

} // namespace quorin::dawn
