#pragma once

// Geometry and placement of the older scene library: objects with their faces, components,
// object instances and the model object.
#include "CSln9/ISlnList.h"
#include "CSln9/ISlnPersistent.h"
#include "CSln9/ISlnShader.h"
#include "CSln9/ISlnTime.h"
#include "CSln9/SlnTypes.h"

#include <cstdint>

class ISlnLight;
class ISlnViewEntry;

// One corner of a face: seven 32-bit fields.
struct SSlnCorner {
    static constexpr int32_t kHasUV = 2;
    static constexpr int32_t kHasNormal = 4;

    int32_t vertex = 0;
    int32_t flags = 0;
    float u = 0.0f;
    float v = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    friend bool operator==(const SSlnCorner&, const SSlnCorner&) = default;
};

class ISlnHole {
public:
    [[nodiscard]] virtual ISlnList<SSlnCorner>* getCorners() = 0;

protected:
    ~ISlnHole() = default;
};

// A triangle, a polygon, or a polygon with holes.
class ISlnFace {
public:
    [[nodiscard]] virtual int32_t getMaterialId() const = 0;
    virtual void setMaterialId(int32_t id) = 0;
    [[nodiscard]] virtual ISlnList<SSlnCorner>* getCorners() = 0;
    [[nodiscard]] virtual ISlnList<ISlnHole>* getHoles() = 0;

protected:
    ~ISlnFace() = default;
};

// An object of a file: its materials (its shaders) and its geometry.
class ISlnObject : public ISlnEntry {
public:
    [[nodiscard]] virtual const char* getName() const = 0;
    virtual void setName(const char* name) = 0;
    [[nodiscard]] virtual ISlnList<ISlnMaterial>* getMaterials() = 0;
    [[nodiscard]] virtual ISlnList<CSlnPoint>* getVertices() = 0;
    [[nodiscard]] virtual ISlnList<ISlnFace>* getFaces() = 0;
    [[nodiscard]] virtual bool isExcluded() const = 0;
    virtual void setExcluded(bool excluded) = 0;
    // Opaque data of the file's producer; always null here.
    [[nodiscard]] virtual void* getExtraData() = 0;
    [[nodiscard]] virtual CSlnUUID getLayerId() const = 0;
    virtual void setLayerId(const CSlnUUID& id) = 0;

protected:
    ~ISlnObject() = default;
};

// A component: an object (of this file, by identifier, or of another file, by URL) with the
// materials it is placed with.
class ISlnComponent : public ISlnEntry {
public:
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;
    [[nodiscard]] virtual ISlnList<ISlnMaterial>* getMaterials() = 0;

protected:
    ~ISlnComponent() = default;
};

class ISlnBillboardSettings {
public:
    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

protected:
    ~ISlnBillboardSettings() = default;
};

// A reference to another scene file placed by an instance.
class ISlnFileReference {
public:
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;
    [[nodiscard]] virtual CSlnUUID getVariantKey() const = 0;
    virtual void setVariantKey(const CSlnUUID& key) = 0;
    // The lights that the referenced file brings, in the referenced file's space.
    [[nodiscard]] virtual ISlnList<ISlnLight>* getLights() = 0;

protected:
    ~ISlnFileReference() = default;
};

class ISlnLink {
public:
    [[nodiscard]] virtual const char* getFile() const = 0;
    virtual void setFile(const char* file) = 0;

protected:
    ~ISlnLink() = default;
};

class ISlnExternalObject {
public:
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;

protected:
    ~ISlnExternalObject() = default;
};

// The two values handed to the animation library when an animated instance is registered.
class ISlnAnimationSettings {
public:
    [[nodiscard]] virtual double getStart() const = 0;
    virtual void setStart(double start) = 0;
    [[nodiscard]] virtual double getDuration() const = 0;
    virtual void setDuration(double duration) = 0;

protected:
    ~ISlnAnimationSettings() = default;
};

// Chooses a material variant of the model by date and index (-1: any index).
class ISlnVariantSelector {
public:
    [[nodiscard]] virtual ISlnTime* getDate() = 0;
    [[nodiscard]] virtual int32_t getIndex() const = 0;
    virtual void setIndex(int32_t index) = 0;

protected:
    ~ISlnVariantSelector() = default;
};

// A placed object. The optional parts (component, file reference, link, external object,
// billboard, animation settings, variant selector) are null until created.
class ISlnObjectInstance : public ISlnEntry {
public:
    [[nodiscard]] virtual CSlnUUID getParentId() const = 0;
    virtual void setParentId(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual const char* getTypeName() const = 0;
    virtual void setTypeName(const char* name) = 0;

    [[nodiscard]] virtual CSlnPoint getPosition() const = 0; // in the parent's space
    virtual void setPosition(const CSlnPoint& value) = 0;
    [[nodiscard]] virtual CSlnPoint getAngles() const = 0; // radians
    virtual void setAngles(const CSlnPoint& value) = 0;
    [[nodiscard]] virtual CSlnPoint getScale() const = 0;
    virtual void setScale(const CSlnPoint& value) = 0;
    [[nodiscard]] virtual CSlnPoint getDirection() const = 0;
    virtual void setDirection(const CSlnPoint& value) = 0;
    [[nodiscard]] virtual CSlnPoint getPivot() const = 0;
    virtual void setPivot(const CSlnPoint& value) = 0;
    [[nodiscard]] virtual double getExtraAngle() const = 0;
    virtual void setExtraAngle(double value) = 0;
    [[nodiscard]] virtual int32_t getOrientationMode() const = 0;
    virtual void setOrientationMode(int32_t mode) = 0;
    [[nodiscard]] virtual bool isPlantGroupMember() const = 0;
    virtual void setPlantGroupMember(bool member) = 0;

    [[nodiscard]] virtual ISlnBillboardSettings* getBillboardSettings() = 0;
    virtual ISlnBillboardSettings* createBillboardSettings() = 0;
    [[nodiscard]] virtual ISlnComponent* getComponent() = 0;
    virtual ISlnComponent* createComponent() = 0;
    [[nodiscard]] virtual ISlnFileReference* getFileReference() = 0;
    virtual ISlnFileReference* createFileReference() = 0;
    [[nodiscard]] virtual ISlnLink* getLink() = 0;
    virtual ISlnLink* createLink() = 0;
    [[nodiscard]] virtual ISlnExternalObject* getExternalObject() = 0;
    virtual ISlnExternalObject* createExternalObject() = 0;
    [[nodiscard]] virtual ISlnAnimationSettings* getAnimationSettings() = 0;
    virtual ISlnAnimationSettings* createAnimationSettings() = 0;
    [[nodiscard]] virtual ISlnVariantSelector* getVariantSelector() = 0;
    virtual ISlnVariantSelector* createVariantSelector() = 0;

    [[nodiscard]] virtual CSlnUUID getDefaultVariantKey() const = 0;
    virtual void setDefaultVariantKey(const CSlnUUID& key) = 0;
    // Materials of this instance that replace its object's; it has own materials when the list
    // is not empty.
    [[nodiscard]] virtual bool hasOwnMaterials() const = 0;
    [[nodiscard]] virtual ISlnList<ISlnMaterial>* getOwnMaterials() = 0;
    // Whether the instance places lights (those of its file reference).
    [[nodiscard]] virtual bool getLightSource() const = 0;
    virtual void setLightSource(bool lightSource) = 0;
    // Shows the instance in a view: the entry's identifier is recorded with the instance.
    virtual void attachEntry(ISlnViewEntry* entry) = 0;
    [[nodiscard]] virtual ISlnList<CSlnUUID>* getAttachedEntries() = 0;

protected:
    ~ISlnObjectInstance() = default;
};

class ISlnAnimationSource {
public:
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;

protected:
    ~ISlnAnimationSource() = default;
};

// A material variant of the model: valid from start to end, chosen by index, named by key.
class ISlnVariant {
public:
    [[nodiscard]] virtual ISlnTime* getStart() = 0;
    [[nodiscard]] virtual ISlnTime* getEnd() = 0;
    [[nodiscard]] virtual int32_t getIndex() const = 0;
    virtual void setIndex(int32_t index) = 0;
    [[nodiscard]] virtual CSlnUUID getKey() const = 0;
    virtual void setKey(const CSlnUUID& key) = 0;

protected:
    ~ISlnVariant() = default;
};

// The file's model object.
class ISlnModel : public ISlnEntry {
public:
    [[nodiscard]] virtual CSlnPoint getReferencePoint() const = 0;
    virtual void setReferencePoint(const CSlnPoint& point) = 0;
    // Null when the model has no animation source.
    [[nodiscard]] virtual ISlnAnimationSource* getAnimationSource() = 0;
    virtual ISlnAnimationSource* createAnimationSource() = 0;
    [[nodiscard]] virtual ISlnList<ISlnVariant>* getVariants() = 0;

protected:
    ~ISlnModel() = default;
};
