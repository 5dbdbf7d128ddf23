/*
 * Copies the scene types and carries them to and from XML elements. The three operations of a type
 * go through the same members under the same names, so a new member needs a line in copyFrom,
 * writeTo and readFrom, or it is lost on a copy or in a file. A type that contains others calls
 * the same operation on them, so one call on an object or an instance walks down through its
 * parts. Entries handle their identifier and name first, through the record helpers of Entry. A
 * readFrom can throw from a list halfway through and leave its object partly read.
 */
#include "SlnScene.h"

namespace csln9 {

// The holes own their corners through unique_ptr, so they are copied one by one and the two faces
// share nothing.
void Face::copyFrom(const Face& other) {
    m_materialId = other.m_materialId;
    m_corners.assign(other.m_corners.values());
    m_holes.copyFrom(other.m_holes);
}

void Face::writeTo(XIXMLElement& e) const {
    putInt(e, "material", m_materialId);
    writeCorners(e, "Corners", m_corners);
    // The element is left out for a face without holes. readFrom gives an empty list for a missing
    // element, so the face comes back the same.
    if (m_holes.size() > 0)
        m_holes.writeTo(e, "Holes");
}

void Face::readFrom(const XIXMLElement& e) {
    m_materialId = getInt(e, "material");
    readCorners(e, "Corners", m_corners);
    m_holes.readFrom(e, "Holes");
}

// Also used with a default Geometry to empty the manager's own vertices and faces.
void Geometry::copyFrom(const Geometry& other) {
    excluded = other.excluded;
    vertices.assign(other.vertices.values());
    faces.copyFrom(other.faces);
}

// Writes straight into the element it is given. The manager passes a separate Geometry element, an
// object passes its own.
void Geometry::writeTo(XIXMLElement& e) const {
    putBool(e, "excluded", excluded);
    writePoints(e, "Vertices", vertices);
    faces.writeTo(e, "Faces");
}

void Geometry::readFrom(const XIXMLElement& e) {
    excluded = getBool(e, "excluded");
    readPoints(e, "Vertices", vertices);
    faces.readFrom(e, "Faces");
}

// The layer is copied as an identifier, so both objects refer to the same layer.
void Object::copyFrom(const Object& other) {
    copyRecord(other);
    m_layerId = other.m_layerId;
    m_materials.copyFrom(other.m_materials);
    m_geometry.copyFrom(other.m_geometry);
}

void Object::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putUUID(e, "layer", m_layerId);
    // No element is added around the geometry: excluded, Vertices and Faces sit next to the
    // object's own values, so Object must not use those names for anything else.
    m_geometry.writeTo(e);
    m_materials.writeTo(e, "Materials");
}

void Object::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_layerId = getUUID(e, "layer");
    // Reads from the object's own element, to match writeTo.
    m_geometry.readFrom(e);
    m_materials.readFrom(e, "Materials");
}

// Runs for components in the manager's list and for the one held by an object instance.
void Component::copyFrom(const Component& other) {
    copyRecord(other);
    m_url = other.m_url;
    m_materials.copyFrom(other.m_materials);
}

void Component::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putText(e, "url", m_url);
    m_materials.writeTo(e, "Materials");
}

void Component::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_url = getText(e, "url");
    m_materials.readFrom(e, "Materials");
}

void Light::copyFrom(const Light& other) {
    copyRecord(other);
    m_kind = other.m_kind;
    m_enabled = other.m_enabled;
    m_color = other.m_color;
    m_power = other.m_power;
    m_halfAngle = other.m_halfAngle;
    // Copies the identifiers of the groups, not the groups.
    m_groups.assign(other.m_groups.values());
    m_position = other.m_position;
    m_target = other.m_target;
    m_targetMode = other.m_targetMode;
    m_targetObject = other.m_targetObject;
}

void Light::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putInt(e, "kind", m_kind);
    putBool(e, "enabled", m_enabled);
    putColor(e, "color", m_color);
    putDouble(e, "power", m_power);
    putDouble(e, "halfAngle", m_halfAngle);
    putPoint(e, "position", m_position);
    putPoint(e, "target", m_target);
    putInt(e, "targetMode", m_targetMode);
    putUUID(e, "targetObject", m_targetObject);
    writeUUIDs(e, "LightGroups", m_groups);
}

// The defaults repeat the member initialisers in the header, so a value missing from the file
// reads as it is in a new light. Change both together.
void Light::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_kind = getInt(e, "kind", ePoint);
    m_enabled = getBool(e, "enabled", true);
    // The qualifier is needed: inside Light the plain name finds the member getColor, which hides
    // the free function.
    m_color = csln9::getColor(e, "color", {255, 255, 255, 255});
    m_power = getDouble(e, "power", 1.0);
    m_halfAngle = getDouble(e, "halfAngle");
    m_position = getPoint(e, "position");
    m_target = getPoint(e, "target");
    m_targetMode = getInt(e, "targetMode", eTargetPoint);
    m_targetObject = getUUID(e, "targetObject");
    readUUIDs(e, "LightGroups", m_groups);
}

// Entries are deep copies that keep their identifiers, so an instance attached to an entry here
// matches its copy as well.
void ViewSettings::copyFrom(const ViewSettings& other) {
    m_entries.copyFrom(other.m_entries);
    m_layers.assign(other.m_layers.values());
    m_lightGroups.assign(other.m_lightGroups.values());
    m_heliodon = other.m_heliodon;
}

// Takes the parent and adds its own Settings element, whereas the writeTo of an entry gets an
// element made for it. View and PanoramaView can thus pass their own element without clashes of
// names.
void ViewSettings::writeTo(XIXMLElement& parent) const {
    XIXMLElement& e = *parent.AddElement("Settings");
    putText(e, "heliodon", m_heliodon);
    m_entries.writeTo(e, "Entries");
    writeUUIDs(e, "Layers", m_layers);
    writeUUIDs(e, "LightGroups", m_lightGroups);
}

void ViewSettings::readFrom(const XIXMLElement& parent) {
    // Steps down into the element that writeTo added, so this too must be given the parent.
    const XIXMLElement& e = child(parent, "Settings");
    m_heliodon = getText(e, "heliodon");
    m_entries.readFrom(e, "Entries");
    readUUIDs(e, "Layers", m_layers);
    readUUIDs(e, "LightGroups", m_lightGroups);
}

void View::copyFrom(const View& other) {
    copyRecord(other);
    m_settings.copyFrom(other.m_settings);
    m_eye = other.m_eye;
    m_target = other.m_target;
    m_focal = other.m_focal;
    // The flag is copied like any other value, so a copy of the current view is marked current as
    // well.
    m_current = other.m_current;
}

void View::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putPoint(e, "eye", m_eye);
    putPoint(e, "target", m_target);
    putDouble(e, "focal", m_focal);
    putBool(e, "current", m_current);
    m_settings.writeTo(e);
}

void View::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_eye = getPoint(e, "eye");
    m_target = getPoint(e, "target");
    // The same 35.0 as the initial value in the header, so a view without a focal value reads like
    // a new one.
    m_focal = getDouble(e, "focal", 35.0);
    m_current = getBool(e, "current");
    m_settings.readFrom(e);
}

void PanoramaView::copyFrom(const PanoramaView& other) {
    copyRecord(other);
    m_settings.copyFrom(other.m_settings);
    // Each node is copied into a new one; the views can then be edited apart.
    m_nodes.copyFrom(other.m_nodes);
    m_direction = other.m_direction;
    m_focal = other.m_focal;
}

void PanoramaView::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putPoint(e, "direction", m_direction);
    putDouble(e, "focal", m_focal);
    m_settings.writeTo(e);
    // The list is called Stations in the file, after the Station tag of its items, although the
    // code speaks of nodes.
    m_nodes.writeTo(e, "Stations");
}

void PanoramaView::readFrom(const XIXMLElement& e) {
    readRecord(e);
    // Without this default a missing direction would not match a new panorama, which starts at 0,
    // 1, 0.
    m_direction = getPoint(e, "direction", {0.0, 1.0, 0.0});
    m_focal = getDouble(e, "focal", 35.0);
    m_settings.readFrom(e);
    m_nodes.readFrom(e, "Stations");
}

void Heliodon::copyFrom(const Heliodon& other) {
    copyRecord(other);
    m_date = other.m_date;
    m_daylightSaving = other.m_daylightSaving;
    m_north = other.m_north;
    m_azimuth = other.m_azimuth;
    m_zenith = other.m_zenith;
    m_mode = other.m_mode;
}

void Heliodon::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putTime(e, "date", m_date);
    putBool(e, "daylightSaving", m_daylightSaving);
    // The angles are written as they are stored, without any conversion, and the north angle does
    // not share its unit with the two sun angles.
    putDouble(e, "northAngle", m_north);
    putDouble(e, "sunAzimuth", m_azimuth);
    putDouble(e, "sunZenith", m_zenith);
    putInt(e, "mode", m_mode);
}

void Heliodon::readFrom(const XIXMLElement& e) {
    readRecord(e);
    // getTime fills the date in place through its argument, unlike the getters around it, which
    // return the value.
    getTime(e, "date", m_date);
    m_daylightSaving = getBool(e, "daylightSaving");
    m_north = getDouble(e, "northAngle");
    m_azimuth = getDouble(e, "sunAzimuth");
    m_zenith = getDouble(e, "sunZenith");
    m_mode = getInt(e, "mode");
}

void FileReference::copyFrom(const FileReference& other) {
    m_url = other.m_url;
    m_variantKey = other.m_variantKey;
    // The lights belong to the reference and are copied with it.
    m_lights.copyFrom(other.m_lights);
}

void FileReference::writeTo(XIXMLElement& e) const {
    putText(e, "url", m_url);
    putUUID(e, "variantKey", m_variantKey);
    m_lights.writeTo(e, "Lights");
}

void FileReference::readFrom(const XIXMLElement& e) {
    m_url = getText(e, "url");
    m_variantKey = getUUID(e, "variantKey");
    m_lights.readFrom(e, "Lights");
}

// Keeps the entry's identifier and not the pointer, so the entry may be deleted afterwards. Its
// identifier has to be set before this call, as a later setId is not followed. Null is ignored.
void ObjectInstance::attachEntry(ISlnViewEntry* entry) {
    if (!entry)
        return;
    const CSlnUUID id = entry->getInfo()->getId();
    // An identifier is kept once, in order of attachment. With A and B attached, attaching B
    // changes nothing and attaching C gives A, B, C.
    for (const CSlnUUID& attached : m_entries.values()) {
        if (attached == id)
            return;
    }
    *m_entries.createItem(-1) = id;
}

// An optional part that other lacks is removed here too, so the result has exactly the parts of
// other.
void ObjectInstance::copyFrom(const ObjectInstance& other) {
    copyRecord(other);
    m_parent = other.m_parent;
    m_typeName = other.m_typeName;
    m_position = other.m_position;
    m_angles = other.m_angles;
    m_scale = other.m_scale;
    m_direction = other.m_direction;
    m_pivot = other.m_pivot;
    m_extraAngle = other.m_extraAngle;
    m_orientationMode = other.m_orientationMode;
    m_plantGroupMember = other.m_plantGroupMember;
    m_billboard.copyFrom(other.m_billboard);
    m_component.copyFrom(other.m_component);
    m_fileReference.copyFrom(other.m_fileReference);
    m_link.copyFrom(other.m_link);
    m_externalObject.copyFrom(other.m_externalObject);
    m_animation.copyFrom(other.m_animation);
    m_variantSelector.copyFrom(other.m_variantSelector);
    m_defaultVariantKey = other.m_defaultVariantKey;
    m_ownMaterials.copyFrom(other.m_ownMaterials);
    m_lightSource = other.m_lightSource;
    m_entries.assign(other.m_entries.values());
}

void ObjectInstance::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putUUID(e, "parent", m_parent);
    putText(e, "type", m_typeName);
    putPoint(e, "position", m_position);
    putPoint(e, "angles", m_angles);
    putPoint(e, "scale", m_scale);
    putPoint(e, "direction", m_direction);
    putPoint(e, "pivot", m_pivot);
    putDouble(e, "extraAngle", m_extraAngle);
    putInt(e, "orientationMode", m_orientationMode);
    putBool(e, "plantGroupMember", m_plantGroupMember);
    putUUID(e, "defaultVariantKey", m_defaultVariantKey);
    putBool(e, "lightSource", m_lightSource);
    // An optional part writes its element only if it exists; the presence of the element is what
    // tells readFrom to create the part again.
    m_billboard.writeTo(e);
    m_component.writeTo(e);
    m_fileReference.writeTo(e);
    m_link.writeTo(e);
    m_externalObject.writeTo(e);
    m_animation.writeTo(e);
    m_variantSelector.writeTo(e);
    m_ownMaterials.writeTo(e, "OwnMaterials");
    writeUUIDs(e, "Entries", m_entries);
}

void ObjectInstance::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_parent = getUUID(e, "parent");
    m_typeName = getText(e, "type");
    m_position = getPoint(e, "position");
    m_angles = getPoint(e, "angles");
    // The default is 1 on each axis, as in a new instance. Zeros would shrink the instance to a
    // point.
    m_scale = getPoint(e, "scale", {1.0, 1.0, 1.0});
    m_direction = getPoint(e, "direction", {0.0, 1.0, 0.0});
    m_pivot = getPoint(e, "pivot");
    m_extraAngle = getDouble(e, "extraAngle");
    m_orientationMode = getInt(e, "orientationMode");
    m_plantGroupMember = getBool(e, "plantGroupMember");
    m_defaultVariantKey = getUUID(e, "defaultVariantKey");
    m_lightSource = getBool(e, "lightSource");
    // Each part drops its old state before it looks for its element, so reading into a used
    // instance leaves no part behind.
    m_billboard.readFrom(e);
    m_component.readFrom(e);
    m_fileReference.readFrom(e);
    m_link.readFrom(e);
    m_externalObject.readFrom(e);
    m_animation.readFrom(e);
    m_variantSelector.readFrom(e);
    m_ownMaterials.readFrom(e, "OwnMaterials");
    readUUIDs(e, "Entries", m_entries);
}

// A variant has no identifier or name record; its key takes that place.
void Variant::writeTo(XIXMLElement& e) const {
    putInt(e, "index", m_index);
    putUUID(e, "key", m_key);
    putTime(e, "start", m_start);
    putTime(e, "end", m_end);
}

void Variant::readFrom(const XIXMLElement& e) {
    m_index = getInt(e, "index");
    m_key = getUUID(e, "key");
    getTime(e, "start", m_start);
    getTime(e, "end", m_end);
}

void Model::copyFrom(const Model& other) {
    copyRecord(other);
    m_reference = other.m_reference;
    // A model without an animation source removes the one held here. SlnMgr::clear relies on that
    // when it copies a default model.
    m_animationSource.copyFrom(other.m_animationSource);
    m_variants.copyFrom(other.m_variants);
}

void Model::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putPoint(e, "reference", m_reference);
    m_animationSource.writeTo(e);
    m_variants.writeTo(e, "Variants");
}

void Model::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_reference = getPoint(e, "reference");
    // Finds the source by its tag, and leaves none if the element is missing.
    m_animationSource.readFrom(e);
    m_variants.readFrom(e, "Variants");
}

} // namespace csln9
