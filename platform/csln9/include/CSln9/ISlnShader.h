#pragma once

// Materials (shaders) of the older scene library: the material record, its media, and its
// effect description (the TCE), a tree of reference-counted nodes.
#include "CSln9/ISlnList.h"
#include "CSln9/ISlnPersistent.h"
#include "CSln9/SlnTypes.h"

#include <cstdint>

class ISlnStandardMaterialView;
class ISlnImageView;
class ISlnColorView;
class ISlnTransparentView;
class ISlnValueView;
class ISlnUserMapView;

// Node kinds. The views of a node are present only for their kind.
enum ESlnNodeKind : int32_t {
    eSlnNodeGeneric = 0,
    eSlnNodeTextureMap = 2,  // standard material view
    eSlnNodeColor = 3,       // colour view
    eSlnNodeTransparent = 4, // transparent view
    eSlnNodeImage = 9,       // image view
};

// The value views that a node may carry besides its kind's view (what shader upgrades convert).
enum ESlnValueView : int32_t {
    eSlnViewParameters = 1, // six colours, three doubles, two integers
    eSlnViewUserMap = 2,    // five colours, one double, media URLs 1 to 11, an id and a flag
    eSlnViewExtra1 = 4,     // one colour, one double
    eSlnViewExtra2 = 8,     // two colours, one double
};

// The texture maps of a standard material or an image, by the ids their texture set knows them by.
enum ESlnTextureMap : int32_t {
    eSlnMapDiffuse = 1,
    eSlnMapGlossiness = 3,
    eSlnMapReflection = 4,
    eSlnMapTransparency = 6,
    eSlnMapBump = 8,
};

// Parameter names under which the views read their values (also what a writer sets).
namespace SlnParam {
inline constexpr const char* kTextureURL = "textureURL"; // the diffuse map
inline constexpr const char* kGlossinessMapURL = "textureURL.3";
inline constexpr const char* kReflectionMapURL = "textureURL.4";
inline constexpr const char* kTransparencyMapURL = "textureURL.6";
inline constexpr const char* kBumpMapURL = "textureURL.8";
inline constexpr const char* kAxis = "axis";
inline constexpr const char* kOrigin = "origin";
inline constexpr const char* kUDirection = "uDirection";
inline constexpr const char* kVDirection = "vDirection";
inline constexpr const char* kAngle = "angle";
inline constexpr const char* kUSize = "uSize";
inline constexpr const char* kVSize = "vSize";
inline constexpr const char* kUOffset = "uOffset";
inline constexpr const char* kVOffset = "vOffset";
inline constexpr const char* kHasTexture = "hasTexture";
inline constexpr const char* kTextureOn = "textureOn";
inline constexpr const char* kMirroredU = "mirroredU";
inline constexpr const char* kMirroredV = "mirroredV";
inline constexpr const char* kAlphaAsTransparency = "alphaAsTransparency";
inline constexpr const char* kTransparencyColor = "transparencyColor";
inline constexpr const char* kMappingCode = "mappingCode";
inline constexpr const char* kTextureWidth = "textureWidth";
inline constexpr const char* kTextureHeight = "textureHeight";
inline constexpr const char* kDiffuse = "diffuse";
inline constexpr const char* kTransparency = "transparency";
inline constexpr const char* kReflection = "reflection";
inline constexpr const char* kRefractionIndex = "refractionIndex";
inline constexpr const char* kBlur = "blur";
inline constexpr const char* kValue = "value";
// The node's two boolean tests.
inline constexpr const char* kFirstTest = "firstTest";
inline constexpr const char* kSecondTest = "secondTest";

// The parameter that holds the URL of a texture map (ESlnTextureMap); null for another id.
inline const char* textureMapURL(int32_t map) {
    switch (map) {
    case eSlnMapDiffuse:
        return kTextureURL;
    case eSlnMapGlossiness:
        return kGlossinessMapURL;
    case eSlnMapReflection:
        return kReflectionMapURL;
    case eSlnMapTransparency:
        return kTransparencyMapURL;
    case eSlnMapBump:
        return kBumpMapURL;
    default:
        return nullptr;
    }
}
} // namespace SlnParam

// A node of an effect description. Nodes are reference-counted: a node made by
// ISlnTCE::createNode comes with one reference for the caller; a parent, a TCE or a media that
// holds a node holds a reference of its own.
class ISlnTCENode {
public:
    virtual int addRef() = 0;
    virtual int release() = 0;

    [[nodiscard]] virtual int getChildCount() const = 0;
    [[nodiscard]] virtual ISlnTCENode* getChild(int index) const = 0;
    // Puts a node into a child slot (null clears the slot); false when the index is out of range.
    virtual bool setChild(int index, ISlnTCENode* node) = 0;
    virtual void addChild(ISlnTCENode* node) = 0;
    [[nodiscard]] virtual ISlnTCENode* getParent() const = 0;
    virtual void setParent(ISlnTCENode* parent) = 0;
    [[nodiscard]] virtual CSlnUUID getClassId() const = 0;
    virtual void setClassId(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual int32_t getKind() const = 0;
    [[nodiscard]] virtual uint32_t getEffectKind() const = 0;
    virtual void setEffectKind(uint32_t kind) = 0;
    [[nodiscard]] virtual bool getSkipId() const = 0;
    virtual void setSkipId(bool skip) = 0;

    // Named parameters; a missing parameter or one of another type reads as the fallback.
    [[nodiscard]] virtual bool getBool(const char* name, bool fallback = false) const = 0;
    virtual void setBool(const char* name, bool value) = 0;
    [[nodiscard]] virtual int32_t getInt(const char* name, int32_t fallback = 0) const = 0;
    virtual void setInt(const char* name, int32_t value) = 0;
    [[nodiscard]] virtual double getDouble(const char* name, double fallback = 0.0) const = 0;
    virtual void setDouble(const char* name, double value) = 0;
    [[nodiscard]] virtual CSlnPoint getPoint(const char* name) const = 0;
    virtual void setPoint(const char* name, const CSlnPoint& value) = 0;
    [[nodiscard]] virtual CSlnColor getColor(const char* name) const = 0;
    virtual void setColor(const char* name, const CSlnColor& value) = 0;
    // Null when missing.
    [[nodiscard]] virtual const char* getText(const char* name) const = 0;
    virtual void setText(const char* name, const char* value) = 0;

    // The views of the node's kind, each null for the other kinds.
    [[nodiscard]] virtual const ISlnStandardMaterialView* getStandardMaterialView() const = 0;
    [[nodiscard]] virtual const ISlnImageView* getImageView() const = 0;
    [[nodiscard]] virtual const ISlnColorView* getColorView() const = 0;
    [[nodiscard]] virtual const ISlnTransparentView* getTransparentView() const = 0;

    // The two boolean tests of a node (the parameters kFirstTest and kSecondTest).
    [[nodiscard]] virtual bool passesFirstTest() const = 0;
    [[nodiscard]] virtual bool passesSecondTest() const = 0;

    // The value views, each null until added.
    virtual void addValueView(ESlnValueView view) = 0;
    [[nodiscard]] virtual ISlnValueView* getParameterView() = 0;
    [[nodiscard]] virtual ISlnUserMapView* getUserMap() = 0;
    [[nodiscard]] virtual ISlnValueView* getFirstExtraView() = 0;
    [[nodiscard]] virtual ISlnValueView* getSecondExtraView() = 0;

protected:
    ~ISlnTCENode() = default;
};

// Colours, doubles and integers of a node by position. An index at or past the view's count
// throws std::out_of_range; unset values read as zero.
class ISlnValueView {
public:
    [[nodiscard]] virtual ISlnTCENode* getNode() const = 0;
    [[nodiscard]] virtual int getColorCount() const = 0;
    [[nodiscard]] virtual CSlnColor getColor(int index) const = 0;
    virtual void setColor(int index, const CSlnColor& color) = 0;
    [[nodiscard]] virtual int getDoubleCount() const = 0;
    [[nodiscard]] virtual double getDouble(int index) const = 0;
    virtual void setDouble(int index, double value) = 0;
    [[nodiscard]] virtual int getIntCount() const = 0;
    [[nodiscard]] virtual int32_t getInt(int index) const = 0;
    virtual void setInt(int index, int32_t value) = 0;

protected:
    ~ISlnValueView() = default;
};

// A user map: its values, the URLs of its media list (entries 1 to 11 are used), its identifier
// and a flag.
class ISlnUserMapView : public ISlnValueView {
public:
    static constexpr int kMediaCount = 12;
    // Null when the entry has no URL (or the index is out of range).
    [[nodiscard]] virtual const char* getMediaURL(int index) const = 0;
    virtual void setMediaURL(int index, const char* url) = 0;
    [[nodiscard]] virtual CSlnUUID getId() const = 0;
    virtual void setId(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual bool getFlag() const = 0;
    virtual void setFlag(bool flag) = 0;

protected:
    ~ISlnUserMapView() = default;
};

// A texture map node seen as a standard material.
class ISlnStandardMaterialView {
public:
    [[nodiscard]] virtual ISlnTCENode* getNode() const = 0;
    // The diffuse map's URL (map 1).
    [[nodiscard]] virtual const char* getTextureURL() const = 0;
    // The URL of the texture map of an id (ESlnTextureMap); null when the material has none.
    [[nodiscard]] virtual const char* getMapURL(int32_t map) const = 0;
    [[nodiscard]] virtual CSlnPoint getAxis() const = 0;
    [[nodiscard]] virtual CSlnPoint getOrigin() const = 0;
    [[nodiscard]] virtual CSlnPoint getUDirection() const = 0;
    [[nodiscard]] virtual CSlnPoint getVDirection() const = 0;
    [[nodiscard]] virtual double getAngle() const = 0; // degrees
    [[nodiscard]] virtual double getVSize() const = 0;
    [[nodiscard]] virtual double getUSize() const = 0;
    [[nodiscard]] virtual double getUOffset() const = 0;
    [[nodiscard]] virtual double getVOffset() const = 0;
    [[nodiscard]] virtual bool hasTexture() const = 0;
    [[nodiscard]] virtual bool isTextureOn() const = 0;
    [[nodiscard]] virtual bool isMirroredU() const = 0;
    [[nodiscard]] virtual bool isMirroredV() const = 0;
    [[nodiscard]] virtual bool isAlphaAsTransparency() const = 0;
    [[nodiscard]] virtual CSlnColor getTransparencyColor() const = 0;
    [[nodiscard]] virtual int32_t getMappingCode() const = 0;

protected:
    ~ISlnStandardMaterialView() = default;
};

// An image node with its texture maps.
class ISlnImageView {
public:
    [[nodiscard]] virtual ISlnTCENode* getNode() const = 0;
    // The diffuse map's URL (map 1).
    [[nodiscard]] virtual const char* getTextureURL() const = 0;
    // The URL of the texture map of an id (ESlnTextureMap); null when the image has none.
    [[nodiscard]] virtual const char* getMapURL(int32_t map) const = 0;
    [[nodiscard]] virtual double getTextureHeight() const = 0;
    [[nodiscard]] virtual double getTextureWidth() const = 0;
    [[nodiscard]] virtual CSlnPoint getOrigin() const = 0;
    [[nodiscard]] virtual CSlnPoint getAxis() const = 0;
    [[nodiscard]] virtual CSlnPoint getUDirection() const = 0;
    [[nodiscard]] virtual CSlnPoint getVDirection() const = 0;
    [[nodiscard]] virtual double getUOffset() const = 0;
    [[nodiscard]] virtual double getVOffset() const = 0;
    [[nodiscard]] virtual double getAngle() const = 0;
    [[nodiscard]] virtual int32_t getMappingCode() const = 0;

protected:
    ~ISlnImageView() = default;
};

class ISlnColorView {
public:
    [[nodiscard]] virtual ISlnTCENode* getNode() const = 0;
    [[nodiscard]] virtual CSlnColor getDiffuse() const = 0;
    [[nodiscard]] virtual CSlnColor getTransparency() const = 0;
    [[nodiscard]] virtual CSlnColor getReflection() const = 0;
    [[nodiscard]] virtual double getRefractionIndex() const = 0;
    [[nodiscard]] virtual double getBlur() const = 0;

protected:
    ~ISlnColorView() = default;
};

class ISlnTransparentView {
public:
    [[nodiscard]] virtual ISlnTCENode* getNode() const = 0;
    [[nodiscard]] virtual double getValue() const = 0;

protected:
    ~ISlnTransparentView() = default;
};

// The effect description of a material: its kind name (the shader's model name), the URL of the
// shader file it came from, and its node tree.
class ISlnTCE {
public:
    [[nodiscard]] virtual const char* getKindName() const = 0;
    virtual void setKindName(const char* name) = 0;
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;
    [[nodiscard]] virtual ISlnTCENode* getRootNode() const = 0;
    // The TCE takes a reference on the node (null removes the tree).
    virtual void setRootNode(ISlnTCENode* node) = 0;
    // A new node of a kind, with one reference for the caller.
    [[nodiscard]] virtual ISlnTCENode* createNode(int32_t kind) = 0;

protected:
    ~ISlnTCE() = default;
};

// The media of a material: the texture file and the node tree of its texture mapping.
class ISlnMedia {
public:
    [[nodiscard]] virtual const char* getURL() const = 0;
    virtual void setURL(const char* url) = 0;
    [[nodiscard]] virtual ISlnTCENode* getTextureMapRoot() const = 0;
    virtual void setTextureMapRoot(ISlnTCENode* node) = 0;

protected:
    ~ISlnMedia() = default;
};

class ISlnMaterial : public ISlnEntry {
public:
    // Copies everything of another material, identifier included.
    virtual void assign(const ISlnMaterial* other) = 0;
    [[nodiscard]] virtual CSlnUUID getId() const = 0;
    virtual void setId(const CSlnUUID& id) = 0;
    [[nodiscard]] virtual CSlnUUID getVariantKey() const = 0;
    virtual void setVariantKey(const CSlnUUID& key) = 0;
    [[nodiscard]] virtual ISlnTCE* getTCE() = 0;
    [[nodiscard]] virtual ISlnMedia* getMedia() = 0;
    // Completes a material after it was loaded: a TCE without a node tree gets an empty generic
    // root node.
    virtual void complete() = 0;

protected:
    ~ISlnMaterial() = default;
};
