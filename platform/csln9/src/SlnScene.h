/*
 * Keeps a scene in memory behind the public interfaces. Most types are small sets of values with
 * getters and setters, and each takes part in the same scheme: a tag names its element, and
 * writeTo, readFrom and copyFrom are what the lists, Optional and Entry call. Types with an
 * identifier and a name build on Entry, and smaller parts implement their interface directly.
 * Parts are owned by value, through Optional or in a list, while relations across the scene are
 * held as identifiers or names that the setters store unchecked. Pointers from getters are
 * therefore borrowed and end with the object that gave them.
 */
#pragma once

// The in-memory scene graph behind the scene manager's interfaces.
#include "CSln9/ISlnEnvironment.h"
#include "CSln9/ISlnObjects.h"
#include "SlnShader.h"

namespace csln9 {

// An optional part of an object: absent until created.
template <typename C> class Optional {
public:
    // Null as long as the part is absent. The pointer is borrowed and ends when the part is
    // replaced by a copy or a read.
    [[nodiscard]] C* get() const { return m_part.get(); }
    // Creates on the first call and returns the same part afterwards, so calling it again does not
    // reset any values.
    C* create() {
        if (!m_part)
            m_part = std::make_unique<C>();
        return m_part.get();
    }
    // Must not be given itself: the part is dropped before other is looked at.
    void copyFrom(const Optional& other) {
        m_part.reset();
        if (other.m_part)
            create()->copyFrom(*other.m_part);
    }
    // An absent part leaves no trace in the file, which is how the difference between absent and
    // present with default values survives.
    void writeTo(XIXMLElement& parent) const {
        if (m_part)
            m_part->writeTo(*parent.AddElement(C::kTag));
    }
    // A missing element means an absent part, even if there was one before.
    void readFrom(const XIXMLElement& parent) {
        m_part.reset();
        if (const XIXMLElement* e = parent.FindElement(C::kTag))
            create()->readFrom(*e);
    }

private:
    std::unique_ptr<C> m_part;
};

// One opening in a face, given by corners of its own. It has no record, so it is known by its
// place in the face's list.
class Hole final : public ISlnHole {
public:
    static constexpr const char* kTag = "Hole";
    // The live list, not a copy: changes through it change the hole directly.
    ISlnList<SSlnCorner>* getCorners() override { return &m_corners; }
    void copyFrom(const Hole& other) { m_corners.assign(other.m_corners.values()); }
    void writeTo(XIXMLElement& e) const { writeCorners(e, "Corners", m_corners); }
    void readFrom(const XIXMLElement& e) { readCorners(e, "Corners", m_corners); }

private:
    ValueList<SSlnCorner> m_corners;
};

// One face: a material number, the outer corners and any holes. An object and the manager's own
// geometry both use it.
class Face final : public ISlnFace {
public:
    static constexpr const char* kTag = "Face";
    int32_t getMaterialId() const override { return m_materialId; }
    void setMaterialId(int32_t id) override { m_materialId = id; }
    ISlnList<SSlnCorner>* getCorners() override { return &m_corners; }
    ISlnList<ISlnHole>* getHoles() override { return &m_holes; }
    void copyFrom(const Face& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    // A plain number, stored as it is given; setMaterialId does not look for a matching material.
    int32_t m_materialId = 0;
    ValueList<SSlnCorner> m_corners;
    ObjectList<ISlnHole, Hole> m_holes;
};

// Vertices and faces, of an object or of a whole file.
struct Geometry {
    // Saved with the vertices and faces, since the flag belongs to the geometry and not to the
    // object's record.
    bool excluded = false;
    // Values in one vector, so a pointer to a vertex can dangle as soon as the list grows.
    ValueList<CSlnPoint> vertices;
    ObjectList<ISlnFace, Face> faces;

    void copyFrom(const Geometry& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);
};

// Geometry with its materials and a layer. Its vertices, faces and excluded flag are passed on to
// the Geometry member, which the manager uses in the same way for the file's own geometry.
class Object final : public Entry<ISlnObject, Object> {
public:
    static constexpr const char* kTag = "Object";
    ISlnList<ISlnMaterial>* getMaterials() override { return &m_materials; }
    ISlnList<CSlnPoint>* getVertices() override { return &m_geometry.vertices; }
    ISlnList<ISlnFace>* getFaces() override { return &m_geometry.faces; }
    bool isExcluded() const override { return m_geometry.excluded; }
    void setExcluded(bool excluded) override { m_geometry.excluded = excluded; }
    // There is no extra data here, so callers must be ready for null.
    void* getExtraData() override { return nullptr; }
    CSlnUUID getLayerId() const override { return m_layerId; }
    void setLayerId(const CSlnUUID& id) override { m_layerId = id; }
    void copyFrom(const Object& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    // Refers to a layer by identifier. Removing that layer from the manager's list does not reset
    // it.
    CSlnUUID m_layerId;
    MaterialList m_materials;
    Geometry m_geometry;
};

// A component stored by address, with materials of its own. It serves both as an item of the
// manager's list and as an optional part of an instance, where it is a separate object.
class Component final : public Entry<ISlnComponent, Component> {
public:
    static constexpr const char* kTag = "Component";
    const char* getURL() const override { return m_url.c_str(); }
    // Null is stored as an empty text, the rule for the text setters of the other types as well;
    // assigning a null pointer to a std::string is undefined.
    void setURL(const char* url) override { m_url = url ? url : ""; }
    ISlnList<ISlnMaterial>* getMaterials() override { return &m_materials; }
    void copyFrom(const Component& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    std::string m_url;
    MaterialList m_materials;
};

// A light with its place, target and group membership. It is used in the manager's list and in the
// list of a file reference, and the two do not share any lights.
class Light final : public Entry<ISlnLight, Light> {
public:
    static constexpr const char* kTag = "Light";
    int32_t getKind() const override { return m_kind; }
    void setKind(int32_t kind) override { m_kind = kind; }
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    CSlnColor getColor() const override { return m_color; }
    void setColor(const CSlnColor& color) override { m_color = color; }
    double getPower() const override { return m_power; }
    void setPower(double power) override { m_power = power; }
    double getHalfAngle() const override { return m_halfAngle; }
    void setHalfAngle(double angle) override { m_halfAngle = angle; }
    ISlnList<CSlnUUID>* getLightGroupIds() override { return &m_groups; }
    CSlnPoint getPosition() const override { return m_position; }
    void setPosition(const CSlnPoint& position) override { m_position = position; }
    CSlnPoint getTarget() const override { return m_target; }
    void setTarget(const CSlnPoint& target) override { m_target = target; }
    int32_t getTargetMode() const override { return m_targetMode; }
    void setTargetMode(int32_t mode) override { m_targetMode = mode; }
    CSlnUUID getTargetObjectId() const override { return m_targetObject; }
    void setTargetObjectId(const CSlnUUID& id) override { m_targetObject = id; }
    void copyFrom(const Light& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    // This and the initial values below are repeated as defaults in readFrom; keep the two in
    // step.
    int32_t m_kind = ePoint;
    bool m_enabled = true;
    CSlnColor m_color{255, 255, 255, 255};
    double m_power = 1.0;
    double m_halfAngle = 0.0;
    // Membership is kept on the light's side, as identifiers. A group does not know its lights, so
    // finding them means going through the lights.
    ValueList<CSlnUUID> m_groups;
    CSlnPoint m_position;
    CSlnPoint m_target;
    // Tells which of the two targets counts; the point and the object identifier are both stored
    // and saved whatever the mode is.
    int32_t m_targetMode = eTargetPoint;
    CSlnUUID m_targetObject;
};

using LightList = ObjectList<ISlnLight, Light>;

// An entry that is nothing but its record. Its identifier is what ObjectInstance::attachEntry
// stores, so it must be set before instances are attached.
class ViewEntry final : public Entry<ISlnViewEntry, ViewEntry> {
public:
    static constexpr const char* kTag = "Entry";
    void copyFrom(const ViewEntry& other) { copyRecord(other); }
    void writeTo(XIXMLElement& e) const { writeRecord(e); }
    void readFrom(const XIXMLElement& e) { readRecord(e); }
};

// What a view and a panorama have in common. It is a fixed part of them and not a list item, so it
// has no tag and names its Settings element itself.
class ViewSettings final : public ISlnViewSettings {
public:
    ISlnList<ISlnViewEntry>* getEntries() override { return &m_entries; }
    ISlnList<CSlnUUID>* getLayerIds() override { return &m_layers; }
    ISlnList<CSlnUUID>* getLightGroupIds() override { return &m_lightGroups; }
    const char* getHeliodonName() const override { return m_heliodon.c_str(); }
    void setHeliodonName(const char* name) override { m_heliodon = name ? name : ""; }
    void copyFrom(const ViewSettings& other);
    void writeTo(XIXMLElement& parent) const;
    void readFrom(const XIXMLElement& parent);

private:
    ObjectList<ISlnViewEntry, ViewEntry> m_entries;
    // Identifiers of layers and groups; the layers and groups themselves are in the manager's
    // lists.
    ValueList<CSlnUUID> m_layers;
    ValueList<CSlnUUID> m_lightGroups;
    // The heliodon is referred to by name, unlike layers and light groups. Renaming a heliodon
    // breaks the link unless this name is changed too.
    std::string m_heliodon;
};

// A camera given by an eye point and a target point, with its settings.
class View final : public Entry<ISlnView, View> {
public:
    static constexpr const char* kTag = "View";
    ISlnViewSettings* getSettings() override { return &m_settings; }
    CSlnPoint getEye() const override { return m_eye; }
    void setEye(const CSlnPoint& eye) override { m_eye = eye; }
    CSlnPoint getTarget() const override { return m_target; }
    void setTarget(const CSlnPoint& target) override { m_target = target; }
    double getFocal() const override { return m_focal; }
    void setFocal(double focal) override { m_focal = focal; }
    bool isCurrent() const override { return m_current; }
    // Changes this view alone. A caller that wants a single current view must reset the flag on
    // the others.
    void setCurrent(bool current) override { m_current = current; }
    void copyFrom(const View& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    ViewSettings m_settings;
    CSlnPoint m_eye;
    CSlnPoint m_target;
    // Repeated as the default in readFrom, here and in PanoramaView.
    double m_focal = 35.0;
    bool m_current = false;
};

// One position of a panorama. It has no identifier, so the order in the list is what tells the
// nodes apart.
class PanoramaNode final : public ISlnPanoramaNode {
public:
    static constexpr const char* kTag = "Station";
    CSlnPoint getPosition() const override { return m_position; }
    void setPosition(const CSlnPoint& position) override { m_position = position; }
    void copyFrom(const PanoramaNode& other) { m_position = other.m_position; }
    void writeTo(XIXMLElement& e) const { putPoint(e, "position", m_position); }
    void readFrom(const XIXMLElement& e) { m_position = getPoint(e, "position"); }

private:
    CSlnPoint m_position;
};

// A view with several positions that share one direction and one focal value. It looks along a
// direction where View has a target point.
class PanoramaView final : public Entry<ISlnPanoramaView, PanoramaView> {
public:
    static constexpr const char* kTag = "Panorama";
    ISlnViewSettings* getSettings() override { return &m_settings; }
    ISlnList<ISlnPanoramaNode>* getNodes() override { return &m_nodes; }
    CSlnPoint getDirection() const override { return m_direction; }
    void setDirection(const CSlnPoint& direction) override { m_direction = direction; }
    double getFocal() const override { return m_focal; }
    void setFocal(double focal) override { m_focal = focal; }
    void copyFrom(const PanoramaView& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    ViewSettings m_settings;
    ObjectList<ISlnPanoramaNode, PanoramaNode> m_nodes;
    // Not zero, since a zero vector would give no direction.
    CSlnPoint m_direction{0.0, 1.0, 0.0};
    double m_focal = 35.0;
};

// A sun position with the date that goes with it. The date and the angles are stored side by side
// and nothing is computed here, so changing the date leaves the azimuth and the zenith as they
// were.
class Heliodon final : public Entry<ISlnHeliodon, Heliodon> {
public:
    static constexpr const char* kTag = "Heliodon";
    // Returns the live date; edits through the pointer need no setter call.
    ISlnTime* getDate() override { return &m_date; }
    bool getDaylightSaving() const override { return m_daylightSaving; }
    void setDaylightSaving(bool saving) override { m_daylightSaving = saving; }
    double getNorthAngle() const override { return m_north; }
    // Takes degrees, whereas the sun angles below take radians. Values are stored without
    // conversion, so a half turn is 180 here and about 3.14159 for setSunAzimuth.
    void setNorthAngle(double degrees) override { m_north = degrees; }
    double getSunAzimuth() const override { return m_azimuth; }
    void setSunAzimuth(double radians) override { m_azimuth = radians; }
    double getSunZenith() const override { return m_zenith; }
    void setSunZenith(double radians) override { m_zenith = radians; }
    int32_t getMode() const override { return m_mode; }
    void setMode(int32_t mode) override { m_mode = mode; }
    void copyFrom(const Heliodon& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    // Starts at a fixed date, where the dates of variants and selectors start as a default
    // CSlnTime.
    CSlnTime m_date{2000, 6, 21, 12, 0};
    bool m_daylightSaving = false;
    double m_north = 0.0;
    double m_azimuth = 0.0;
    double m_zenith = 0.0;
    int32_t m_mode = 0;
};

// Light groups and layers are named records only.
template <typename Interface, const char* const* Tag>
class NamedRecord final : public Entry<Interface, NamedRecord<Interface, Tag>> {
public:
    // Tag points to one of the constants below: for Layer, *Tag is kLayerTag and so "Layer". The
    // detour is needed because a string literal cannot be a template argument.
    static constexpr const char* kTag = *Tag;
    // The base class depends on the template parameters, so its members are found only through
    // this->.
    void copyFrom(const NamedRecord& other) { this->copyRecord(other); }
    void writeTo(XIXMLElement& e) const { this->writeRecord(e); }
    void readFrom(const XIXMLElement& e) { this->readRecord(e); }
};

// The addresses of these two constants are part of the types below. Being inline, each is one
// object in the whole program, so LightGroup and Layer are the same types wherever the header is
// included.
inline constexpr const char* kLightGroupTag = "LightGroup";
inline constexpr const char* kLayerTag = "Layer";
using LightGroup = NamedRecord<ISlnLightGroup, &kLightGroupTag>;
using Layer = NamedRecord<ISlnLayer, &kLayerTag>;

// An optional part of an instance. It can be present and yet switched off: creating it leaves
// enabled false until setEnabled is called.
class BillboardSettings final : public ISlnBillboardSettings {
public:
    static constexpr const char* kTag = "Billboard";
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    void copyFrom(const BillboardSettings& other) { m_enabled = other.m_enabled; }
    void writeTo(XIXMLElement& e) const { putBool(e, "enabled", m_enabled); }
    void readFrom(const XIXMLElement& e) { m_enabled = getBool(e, "enabled"); }

private:
    bool m_enabled = false;
};

// Points an instance at another file, with a variant key and lights of its own.
class FileReference final : public ISlnFileReference {
public:
    static constexpr const char* kTag = "FileReference";
    const char* getURL() const override { return m_url.c_str(); }
    void setURL(const char* url) override { m_url = url ? url : ""; }
    CSlnUUID getVariantKey() const override { return m_variantKey; }
    void setVariantKey(const CSlnUUID& key) override { m_variantKey = key; }
    ISlnList<ISlnLight>* getLights() override { return &m_lights; }
    void copyFrom(const FileReference& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    std::string m_url;
    // Separate from the default variant key of the instance that holds this reference; setting one
    // does not change the other.
    CSlnUUID m_variantKey;
    // Owned here, not in the manager's light list, so a walk through the manager's lights misses
    // them.
    LightList m_lights;
};

// An optional link to a file, kept as text and not opened or checked here.
class Link final : public ISlnLink {
public:
    static constexpr const char* kTag = "Link";
    const char* getFile() const override { return m_file.c_str(); }
    void setFile(const char* file) override { m_file = file ? file : ""; }
    void copyFrom(const Link& other) { m_file = other.m_file; }
    void writeTo(XIXMLElement& e) const { putText(e, "file", m_file); }
    void readFrom(const XIXMLElement& e) { m_file = getText(e, "file"); }

private:
    std::string m_file;
};

// An optional address of an external object. It has the same shape as AnimationSource, but its tag
// and its interface are different.
class ExternalObject final : public ISlnExternalObject {
public:
    static constexpr const char* kTag = "ExternalObject";
    const char* getURL() const override { return m_url.c_str(); }
    void setURL(const char* url) override { m_url = url ? url : ""; }
    void copyFrom(const ExternalObject& other) { m_url = other.m_url; }
    void writeTo(XIXMLElement& e) const { putText(e, "url", m_url); }
    void readFrom(const XIXMLElement& e) { m_url = getText(e, "url"); }

private:
    std::string m_url;
};

// The start and duration of an instance's animation, as plain numbers without a range check.
class AnimationSettings final : public ISlnAnimationSettings {
public:
    static constexpr const char* kTag = "Animation";
    double getStart() const override { return m_start; }
    void setStart(double start) override { m_start = start; }
    double getDuration() const override { return m_duration; }
    void setDuration(double duration) override { m_duration = duration; }
    // Plain assignment is enough, as the members are two numbers. A list or an Optional added here
    // would need a real copyFrom.
    void copyFrom(const AnimationSettings& other) { *this = other; }
    void writeTo(XIXMLElement& e) const {
        putDouble(e, "start", m_start), putDouble(e, "duration", m_duration);
    }
    void readFrom(const XIXMLElement& e) {
        m_start = getDouble(e, "start"), m_duration = getDouble(e, "duration");
    }

private:
    double m_start = 0.0;
    double m_duration = 0.0;
};

// Holds both a date and an index for picking a variant, and saves both. It does not decide between
// them or look at the model's variants.
class VariantSelector final : public ISlnVariantSelector {
public:
    static constexpr const char* kTag = "VariantSelector";
    ISlnTime* getDate() override { return &m_date; }
    int32_t getIndex() const override { return m_index; }
    void setIndex(int32_t index) override { m_index = index; }
    void copyFrom(const VariantSelector& other) { *this = other; }
    void writeTo(XIXMLElement& e) const { putTime(e, "date", m_date), putInt(e, "index", m_index); }
    // The default of -1 matches the initial value, so a selector without a stored index does not
    // turn into one for index 0.
    void readFrom(const XIXMLElement& e) { getTime(e, "date", m_date), m_index = getInt(e, "index", -1); }

private:
    CSlnTime m_date;
    int32_t m_index = -1;
};

// Places something in the scene: a position, angles and a scale, plus optional parts that say what
// is placed and how it behaves. Several parts may be present at once, since creating one does not
// remove another.
class ObjectInstance final : public Entry<ISlnObjectInstance, ObjectInstance> {
public:
    static constexpr const char* kTag = "ObjectInstance";
    CSlnUUID getParentId() const override { return m_parent; }
    void setParentId(const CSlnUUID& id) override { m_parent = id; }
    const char* getTypeName() const override { return m_typeName.c_str(); }
    void setTypeName(const char* name) override { m_typeName = name ? name : ""; }
    CSlnPoint getPosition() const override { return m_position; }
    void setPosition(const CSlnPoint& value) override { m_position = value; }
    CSlnPoint getAngles() const override { return m_angles; }
    void setAngles(const CSlnPoint& value) override { m_angles = value; }
    CSlnPoint getScale() const override { return m_scale; }
    void setScale(const CSlnPoint& value) override { m_scale = value; }
    CSlnPoint getDirection() const override { return m_direction; }
    void setDirection(const CSlnPoint& value) override { m_direction = value; }
    CSlnPoint getPivot() const override { return m_pivot; }
    void setPivot(const CSlnPoint& value) override { m_pivot = value; }
    double getExtraAngle() const override { return m_extraAngle; }
    void setExtraAngle(double value) override { m_extraAngle = value; }
    int32_t getOrientationMode() const override { return m_orientationMode; }
    void setOrientationMode(int32_t mode) override { m_orientationMode = mode; }
    bool isPlantGroupMember() const override { return m_plantGroupMember; }
    void setPlantGroupMember(bool member) override { m_plantGroupMember = member; }

    // The getters of the optional parts return null until the matching create call, so test the
    // result. The create calls can be repeated and keep the existing part.
    ISlnBillboardSettings* getBillboardSettings() override { return m_billboard.get(); }
    ISlnBillboardSettings* createBillboardSettings() override { return m_billboard.create(); }
    ISlnComponent* getComponent() override { return m_component.get(); }
    ISlnComponent* createComponent() override { return m_component.create(); }
    ISlnFileReference* getFileReference() override { return m_fileReference.get(); }
    ISlnFileReference* createFileReference() override { return m_fileReference.create(); }
    ISlnLink* getLink() override { return m_link.get(); }
    ISlnLink* createLink() override { return m_link.create(); }
    ISlnExternalObject* getExternalObject() override { return m_externalObject.get(); }
    ISlnExternalObject* createExternalObject() override { return m_externalObject.create(); }
    ISlnAnimationSettings* getAnimationSettings() override { return m_animation.get(); }
    ISlnAnimationSettings* createAnimationSettings() override { return m_animation.create(); }
    ISlnVariantSelector* getVariantSelector() override { return m_variantSelector.get(); }
    ISlnVariantSelector* createVariantSelector() override { return m_variantSelector.create(); }

    CSlnUUID getDefaultVariantKey() const override { return m_defaultVariantKey; }
    void setDefaultVariantKey(const CSlnUUID& key) override { m_defaultVariantKey = key; }
    // Worked out from the list and not stored: creating the first material makes it true, and
    // removing the last makes it false again.
    bool hasOwnMaterials() const override { return m_ownMaterials.getCount() > 0; }
    ISlnList<ISlnMaterial>* getOwnMaterials() override { return &m_ownMaterials; }
    bool getLightSource() const override { return m_lightSource; }
    void setLightSource(bool lightSource) override { m_lightSource = lightSource; }
    void attachEntry(ISlnViewEntry* entry) override;
    // The live list. Identifiers added here directly skip the check for duplicates in attachEntry.
    ISlnList<CSlnUUID>* getAttachedEntries() override { return &m_entries; }

    void copyFrom(const ObjectInstance& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    // Instances form a tree through this identifier, while the manager keeps them in one flat
    // list. Removing a parent does not touch its children.
    CSlnUUID m_parent;
    std::string m_typeName;
    CSlnPoint m_position;
    CSlnPoint m_angles;
    // Starts at the natural size; readFrom uses the same value when the file has none.
    CSlnPoint m_scale{1.0, 1.0, 1.0};
    CSlnPoint m_direction{0.0, 1.0, 0.0};
    CSlnPoint m_pivot;
    double m_extraAngle = 0.0;
    int32_t m_orientationMode = 0;
    bool m_plantGroupMember = false;
    Optional<BillboardSettings> m_billboard;
    Optional<Component> m_component;
    Optional<FileReference> m_fileReference;
    Optional<Link> m_link;
    Optional<ExternalObject> m_externalObject;
    Optional<AnimationSettings> m_animation;
    Optional<VariantSelector> m_variantSelector;
    CSlnUUID m_defaultVariantKey;
    // Materials of this one instance, apart from those of its component.
    MaterialList m_ownMaterials;
    bool m_lightSource = false;
    // Identifiers of view entries, in the order they were attached.
    ValueList<CSlnUUID> m_entries;
};

// The address from which a model takes its animation, an optional part of Model.
class AnimationSource final : public ISlnAnimationSource {
public:
    static constexpr const char* kTag = "AnimationSource";
    const char* getURL() const override { return m_url.c_str(); }
    void setURL(const char* url) override { m_url = url ? url : ""; }
    void copyFrom(const AnimationSource& other) { m_url = other.m_url; }
    void writeTo(XIXMLElement& e) const { putText(e, "url", m_url); }
    void readFrom(const XIXMLElement& e) { m_url = getText(e, "url"); }

private:
    std::string m_url;
};

// One variant of a model: a span between two dates, an index and a key. The index is stored by
// hand and does not follow the position in the list, so reordering the list leaves it as it was.
class Variant final : public ISlnVariant {
public:
    static constexpr const char* kTag = "Variant";
    ISlnTime* getStart() override { return &m_start; }
    ISlnTime* getEnd() override { return &m_end; }
    int32_t getIndex() const override { return m_index; }
    void setIndex(int32_t index) override { m_index = index; }
    CSlnUUID getKey() const override { return m_key; }
    void setKey(const CSlnUUID& key) override { m_key = key; }
    // Assignment copies everything, because the members are plain values.
    void copyFrom(const Variant& other) { *this = other; }
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    CSlnTime m_start;
    CSlnTime m_end;
    int32_t m_index = 0;
    CSlnUUID m_key;
};

// Data about the file as a whole: a reference point, an optional animation source and the
// variants. The manager holds exactly one and resets it by copying a default Model over it, so a
// member missing from copyFrom would keep its value from the previous file.
class Model final : public Entry<ISlnModel, Model> {
public:
    static constexpr const char* kTag = "Model";
    CSlnPoint getReferencePoint() const override { return m_reference; }
    void setReferencePoint(const CSlnPoint& point) override { m_reference = point; }
    ISlnAnimationSource* getAnimationSource() override { return m_animationSource.get(); }
    ISlnAnimationSource* createAnimationSource() override { return m_animationSource.create(); }
    ISlnList<ISlnVariant>* getVariants() override { return &m_variants; }
    void copyFrom(const Model& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    CSlnPoint m_reference;
    Optional<AnimationSource> m_animationSource;
    ObjectList<ISlnVariant, Variant> m_variants;
};

} // namespace csln9
