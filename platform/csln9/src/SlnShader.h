/*
 * Keeps a material's shading data as a tree of reference-counted nodes. Each node stores named,
 * typed values in one map, and the view objects embedded in it work on that map through a
 * reference back to the node, so they live exactly as long as it does. TCE and Media each hold a
 * root node through a NodeRef, and a Material owns one of both plus a variant key. A node that has
 * just been created, cloned or read carries one reference that belongs to the caller, who must
 * release it or hand it over.
 */
#pragma once

#include "CSln9/ISlnShader.h"
#include "SlnLists.h"

#include <map>
#include <string>
#include <variant>

namespace csln9 {

// The views keep only a reference to their node, so the bare name is enough for them. TCENode
// embeds the views by value and so has to be defined after them, which is also why their methods
// that use the node are not written inline here.
class TCENode;

// Views read the parameters of their node.
class StandardMaterialView final : public ISlnStandardMaterialView {
public:
    explicit StandardMaterialView(TCENode& node) : m_node(node) {}
    ISlnTCENode* getNode() const override;
    const char* getTextureURL() const override;
    const char* getMapURL(int32_t map) const override;
    CSlnPoint getAxis() const override;
    CSlnPoint getOrigin() const override;
    CSlnPoint getUDirection() const override;
    CSlnPoint getVDirection() const override;
    double getAngle() const override;
    double getVSize() const override;
    double getUSize() const override;
    double getUOffset() const override;
    double getVOffset() const override;
    bool hasTexture() const override;
    bool isTextureOn() const override;
    bool isMirroredU() const override;
    bool isMirroredV() const override;
    bool isAlphaAsTransparency() const override;
    CSlnColor getTransparencyColor() const override;
    int32_t getMappingCode() const override;

private:
    TCENode& m_node;
};

class ImageView final : public ISlnImageView {
public:
    explicit ImageView(TCENode& node) : m_node(node) {}
    ISlnTCENode* getNode() const override;
    const char* getTextureURL() const override;
    const char* getMapURL(int32_t map) const override;
    double getTextureHeight() const override;
    double getTextureWidth() const override;
    CSlnPoint getOrigin() const override;
    CSlnPoint getAxis() const override;
    CSlnPoint getUDirection() const override;
    CSlnPoint getVDirection() const override;
    double getUOffset() const override;
    double getVOffset() const override;
    double getAngle() const override;
    int32_t getMappingCode() const override;

private:
    TCENode& m_node;
};

class ColorView final : public ISlnColorView {
public:
    explicit ColorView(TCENode& node) : m_node(node) {}
    ISlnTCENode* getNode() const override;
    CSlnColor getDiffuse() const override;
    CSlnColor getTransparency() const override;
    CSlnColor getReflection() const override;
    double getRefractionIndex() const override;
    double getBlur() const override;

private:
    TCENode& m_node;
};

class TransparentView final : public ISlnTransparentView {
public:
    explicit TransparentView(TCENode& node) : m_node(node) {}
    ISlnTCENode* getNode() const override;
    double getValue() const override;

private:
    TCENode& m_node;
};

// A value view over the node's parameters named "<prefix>.color.<i>", ".double.<i>", ".int.<i>".
class ValueView : public ISlnUserMapView {
public:
    // The prefix pointer is stored, not the text, so the string must outlive the view. TCENode
    // passes string literals.
    ValueView(TCENode& node, const char* prefix, int colors, int doubles, int ints)
        : m_node(node), m_prefix(prefix), m_colors(colors), m_doubles(doubles), m_ints(ints) {}
    ISlnTCENode* getNode() const override;
    // The counts are the fixed sizes given at construction. They do not tell how many of those
    // values have been set on the node.
    int getColorCount() const override { return m_colors; }
    CSlnColor getColor(int index) const override;
    void setColor(int index, const CSlnColor& color) override;
    int getDoubleCount() const override { return m_doubles; }
    double getDouble(int index) const override;
    void setDouble(int index, double value) override;
    int getIntCount() const override { return m_ints; }
    int32_t getInt(int index) const override;
    void setInt(int index, int32_t value) override;
    const char* getMediaURL(int index) const override;
    void setMediaURL(int index, const char* url) override;
    CSlnUUID getId() const override;
    void setId(const CSlnUUID& id) override;
    bool getFlag() const override;
    void setFlag(bool flag) override;

private:
    std::string key(const char* kind, int index, int count) const;

    TCENode& m_node;
    const char* m_prefix;
    int m_colors;
    int m_doubles;
    int m_ints;
};

// A node of the tree: a kind, counted children, a map of parameters and the views onto that map.
// Several typed getters and setters share the one map, so a name holds one value of one type at a
// time.
class TCENode final : public ISlnTCENode {
public:
    using Value = std::variant<bool, int32_t, double, CSlnPoint, CSlnColor, std::string>;

    explicit TCENode(int32_t kind);
    // Not copyable: the embedded views of a copy would still refer to the first node, and the
    // child pointers would be duplicated without references of their own. Use clone() instead.
    TCENode(const TCENode&) = delete;
    TCENode& operator=(const TCENode&) = delete;

    int addRef() override { return ++m_references; }
    int release() override;

    // Counts cleared slots too, so a loop over the children has to expect null entries.
    int getChildCount() const override { return static_cast<int>(m_children.size()); }
    ISlnTCENode* getChild(int index) const override;
    bool setChild(int index, ISlnTCENode* node) override;
    void addChild(ISlnTCENode* node) override;
    ISlnTCENode* getParent() const override { return m_parent; }
    // Stores the pointer and nothing else: the parent's child list and both reference counts stay
    // as they are.
    void setParent(ISlnTCENode* parent) override { m_parent = parent; }
    CSlnUUID getClassId() const override { return m_classId; }
    void setClassId(const CSlnUUID& id) override { m_classId = id; }
    int32_t getKind() const override { return m_kind; }
    uint32_t getEffectKind() const override { return m_effectKind; }
    void setEffectKind(uint32_t kind) override { m_effectKind = kind; }
    bool getSkipId() const override { return m_skipId; }
    void setSkipId(bool skip) override { m_skipId = skip; }

    // The typed getters go through get() and give the fallback both for a missing name and for a
    // value stored under another type. After setInt("a", 3), getDouble("a", 1.5) gives 1.5, not 3.
    bool getBool(const char* name, bool fallback) const override { return get(name, fallback); }
    void setBool(const char* name, bool value) override { set(name, value); }
    int32_t getInt(const char* name, int32_t fallback) const override { return get(name, fallback); }
    void setInt(const char* name, int32_t value) override { set(name, value); }
    double getDouble(const char* name, double fallback) const override { return get(name, fallback); }
    void setDouble(const char* name, double value) override { set(name, value); }
    // Points and colors have no fallback argument, so a missing one cannot be told from a stored
    // default value.
    CSlnPoint getPoint(const char* name) const override { return get(name, CSlnPoint{}); }
    void setPoint(const char* name, const CSlnPoint& value) override { set(name, value); }
    CSlnColor getColor(const char* name) const override { return get(name, CSlnColor{}); }
    void setColor(const char* name, const CSlnColor& value) override { set(name, value); }
    const char* getText(const char* name) const override;
    void setText(const char* name, const char* value) override;

    const ISlnStandardMaterialView* getStandardMaterialView() const override;
    const ISlnImageView* getImageView() const override;
    const ISlnColorView* getColorView() const override;
    const ISlnTransparentView* getTransparentView() const override;

    // Both tests are ordinary bool parameters of the node. An unset one counts as not passed.
    bool passesFirstTest() const override { return get(SlnParam::kFirstTest, false); }
    bool passesSecondTest() const override { return get(SlnParam::kSecondTest, false); }
    // Sets a bit and clears none, so adding a view twice changes nothing. Until its bit is set,
    // the matching getter below returns null even if parameters with that prefix exist.
    void addValueView(ESlnValueView view) override { m_valueViews |= view; }
    ISlnValueView* getParameterView() override {
        return has(eSlnViewParameters) ? &m_parameterView : nullptr;
    }
    ISlnUserMapView* getUserMap() override { return has(eSlnViewUserMap) ? &m_userMap : nullptr; }
    ISlnValueView* getFirstExtraView() override { return has(eSlnViewExtra1) ? &m_extra1 : nullptr; }
    ISlnValueView* getSecondExtraView() override { return has(eSlnViewExtra2) ? &m_extra2 : nullptr; }

    // A deep copy with one reference for the caller.
    [[nodiscard]] TCENode* clone() const;
    void writeTo(XIXMLElement& e) const;
    // A node read from its element, with one reference for the caller.
    [[nodiscard]] static TCENode* read(const XIXMLElement& e);

private:
    // Private, so that outside code cannot delete a node or put one on the stack; its life is
    // governed by the reference count.
    ~TCENode();
    template <typename T> T get(const char* name, T fallback) const {
        // A null name is treated like an unknown one, because building the std::string key from
        // null is undefined.
        const auto found = name ? m_parameters.find(name) : m_parameters.end();
        if (found == m_parameters.end())
            return fallback;
        // get_if matches the exact alternative and converts nothing, so T must be the type the
        // setter stored.
        const T* value = std::get_if<T>(&found->second);
        return value ? *value : fallback;
    }
    void set(const char* name, Value value);
    // Whether the node is this one or below it.
    [[nodiscard]] bool reaches(const TCENode* node) const;
    [[nodiscard]] TCENode* acceptableChild(ISlnTCENode* node, const char* operation) const;
    [[nodiscard]] bool has(ESlnValueView view) const { return (m_valueViews & view) != 0; }
    friend class ValueView;

    // Starts at 1 for whoever creates the node. It is a plain int, so the counting relies on one
    // thread at a time.
    int m_references = 1;
    int32_t m_kind;
    uint32_t m_effectKind = 0;
    bool m_skipId = false;
    CSlnUUID m_classId;
    // Not counted. Children are counted by their parent, and counting upwards as well would make a
    // loop that never drops to zero.
    ISlnTCENode* m_parent = nullptr;
    std::vector<TCENode*> m_children; // one reference each; null for a cleared slot
    std::map<std::string, Value> m_parameters;
    // The initializers only bind a reference to the node, which is allowed while it is still being
    // constructed.
    StandardMaterialView m_standardView{*this};
    ImageView m_imageView{*this};
    ColorView m_colorView{*this};
    TransparentView m_transparentView{*this};
    // Bits of ESlnValueView, tested by has().
    int32_t m_valueViews = 0;
    // The numbers are the sizes for colors, doubles and ints, so the user map below has 5 colors,
    // 1 double and no ints. Different prefixes keep the four views from sharing entries in the
    // parameter map.
    ValueView m_parameterView{*this, "parameters", 6, 3, 2};
    ValueView m_userMap{*this, "userMap", 5, 1, 0};
    ValueView m_extra1{*this, "extra1", 1, 1, 0};
    ValueView m_extra2{*this, "extra2", 2, 1, 0};
};

// Holds one reference on a node (or none).
class NodeRef {
public:
    NodeRef() = default;
    // A copied holder would release the same reference a second time.
    NodeRef(const NodeRef&) = delete;
    NodeRef& operator=(const NodeRef&) = delete;
    ~NodeRef() { reset(nullptr); }
    // Lends the pointer without adding a reference. It is null when nothing is held.
    [[nodiscard]] TCENode* get() const { return m_node; }
    // Takes a reference on the node.
    void reset(ISlnTCENode* node);
    // Takes over a reference the caller holds.
    void adopt(TCENode* node);

private:
    TCENode* m_node = nullptr;
};

// A kind name, a URL and the root of a node tree. The NodeRef member rules out implicit copying,
// so copies go through copyFrom().
class TCE final : public ISlnTCE {
public:
    // The pointer refers to the string held here and is good only until the name is set again.
    const char* getKindName() const override { return m_kindName.c_str(); }
    // Null is stored as an empty string, so the getter never returns null.
    void setKindName(const char* name) override { m_kindName = name ? name : ""; }
    const char* getURL() const override { return m_url.c_str(); }
    void setURL(const char* url) override { m_url = url ? url : ""; }
    ISlnTCENode* getRootNode() const override { return m_root.get(); }
    // Takes a reference of its own, so a caller that got the node from createNode() still has to
    // release the one it holds. Null empties the holder.
    void setRootNode(ISlnTCENode* node) override { m_root.reset(node); }
    // The node is not attached to anything yet. The caller owns its first reference.
    ISlnTCENode* createNode(int32_t kind) override { return new TCENode(kind); }

    void copyFrom(const TCE& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    std::string m_kindName;
    std::string m_url;
    NodeRef m_root;
};

// A URL with the root node of a texture map, under the same ownership rules as TCE.
class Media final : public ISlnMedia {
public:
    const char* getURL() const override { return m_url.c_str(); }
    void setURL(const char* url) override { m_url = url ? url : ""; }
    ISlnTCENode* getTextureMapRoot() const override { return m_root.get(); }
    void setTextureMapRoot(ISlnTCENode* node) override { m_root.reset(node); }

    void copyFrom(const Media& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    std::string m_url;
    NodeRef m_root;
};

// The list entry for one material. Its TCE and Media are members, so the pointers from getTCE()
// and getMedia() are never null and stop being valid when the material is destroyed.
class Material final : public Entry<ISlnMaterial, Material> {
public:
    static constexpr const char* kTag = "Property";

    void assign(const ISlnMaterial* other) override;
    CSlnUUID getVariantKey() const override { return m_variantKey; }
    void setVariantKey(const CSlnUUID& key) override { m_variantKey = key; }
    ISlnTCE* getTCE() override { return &m_tce; }
    ISlnMedia* getMedia() override { return &m_media; }
    void complete() override;

    void copyFrom(const Material& other);
    void writeTo(XIXMLElement& e) const;
    void readFrom(const XIXMLElement& e);

private:
    CSlnUUID m_variantKey;
    TCE m_tce;
    Media m_media;
};

using MaterialList = ObjectList<ISlnMaterial, Material>;

} // namespace csln9
