/*
 * Keeps a material's shading tree as reference-counted nodes holding named, typed parameters, and
 * copies, saves and reloads it as XML. The views store no shading values of their own: they
 * translate calls into parameter lookups on their node, so cloning or writing the parameter table
 * carries view data along. Parents hold one reference on each non-empty child slot, while a
 * child's parent pointer is a plain back link. NodeRef ties that counting to the owning TCE and
 * Media objects, which Material combines with its record data.
 */
#include "SlnShader.h"

#include <stdexcept>

namespace csln9 {

namespace P = SlnParam;

ISlnTCENode* StandardMaterialView::getNode() const {
    return &m_node;
}
const char* StandardMaterialView::getTextureURL() const {
    return m_node.getText(P::kTextureURL);
}
// The map number is first turned into a parameter name. A null name means there is no parameter to
// look up, and the caller gets null, the same answer as for a map whose text was never stored.
const char* StandardMaterialView::getMapURL(int32_t map) const {
    const char* name = P::textureMapURL(map);
    return name ? m_node.getText(name) : nullptr;
}
CSlnPoint StandardMaterialView::getAxis() const {
    return m_node.getPoint(P::kAxis);
}
CSlnPoint StandardMaterialView::getOrigin() const {
    return m_node.getPoint(P::kOrigin);
}
CSlnPoint StandardMaterialView::getUDirection() const {
    return m_node.getPoint(P::kUDirection);
}
CSlnPoint StandardMaterialView::getVDirection() const {
    return m_node.getPoint(P::kVDirection);
}
double StandardMaterialView::getAngle() const {
    return m_node.getDouble(P::kAngle, 0.0);
}
// Sizes fall back to 1.0 while offsets and the angle fall back to 0.0, so a node without placement
// parameters reads as unscaled, unshifted and unrotated.
double StandardMaterialView::getVSize() const {
    return m_node.getDouble(P::kVSize, 1.0);
}
double StandardMaterialView::getUSize() const {
    return m_node.getDouble(P::kUSize, 1.0);
}
double StandardMaterialView::getUOffset() const {
    return m_node.getDouble(P::kUOffset, 0.0);
}
double StandardMaterialView::getVOffset() const {
    return m_node.getDouble(P::kVOffset, 0.0);
}
bool StandardMaterialView::hasTexture() const {
    return m_node.getBool(P::kHasTexture, false);
}
bool StandardMaterialView::isTextureOn() const {
    return m_node.getBool(P::kTextureOn, false);
}
bool StandardMaterialView::isMirroredU() const {
    return m_node.getBool(P::kMirroredU, false);
}
bool StandardMaterialView::isMirroredV() const {
    return m_node.getBool(P::kMirroredV, false);
}
bool StandardMaterialView::isAlphaAsTransparency() const {
    return m_node.getBool(P::kAlphaAsTransparency, false);
}
CSlnColor StandardMaterialView::getTransparencyColor() const {
    return m_node.getColor(P::kTransparencyColor);
}
int32_t StandardMaterialView::getMappingCode() const {
    return m_node.getInt(P::kMappingCode, 0);
}

ISlnTCENode* ImageView::getNode() const {
    return &m_node;
}
const char* ImageView::getTextureURL() const {
    return m_node.getText(P::kTextureURL);
}
const char* ImageView::getMapURL(int32_t map) const {
    const char* name = P::textureMapURL(map);
    return name ? m_node.getText(name) : nullptr;
}
double ImageView::getTextureHeight() const {
    return m_node.getDouble(P::kTextureHeight, 1.0);
}
double ImageView::getTextureWidth() const {
    return m_node.getDouble(P::kTextureWidth, 1.0);
}
CSlnPoint ImageView::getOrigin() const {
    return m_node.getPoint(P::kOrigin);
}
CSlnPoint ImageView::getAxis() const {
    return m_node.getPoint(P::kAxis);
}
CSlnPoint ImageView::getUDirection() const {
    return m_node.getPoint(P::kUDirection);
}
CSlnPoint ImageView::getVDirection() const {
    return m_node.getPoint(P::kVDirection);
}
double ImageView::getUOffset() const {
    return m_node.getDouble(P::kUOffset, 0.0);
}
double ImageView::getVOffset() const {
    return m_node.getDouble(P::kVOffset, 0.0);
}
double ImageView::getAngle() const {
    return m_node.getDouble(P::kAngle, 0.0);
}
int32_t ImageView::getMappingCode() const {
    return m_node.getInt(P::kMappingCode, 0);
}

ISlnTCENode* ColorView::getNode() const {
    return &m_node;
}
CSlnColor ColorView::getDiffuse() const {
    return m_node.getColor(P::kDiffuse);
}
CSlnColor ColorView::getTransparency() const {
    return m_node.getColor(P::kTransparency);
}
CSlnColor ColorView::getReflection() const {
    return m_node.getColor(P::kReflection);
}
// The fallback 1.0 is the index at which light passes through without bending.
double ColorView::getRefractionIndex() const {
    return m_node.getDouble(P::kRefractionIndex, 1.0);
}
double ColorView::getBlur() const {
    return m_node.getDouble(P::kBlur, 0.0);
}

ISlnTCENode* TransparentView::getNode() const {
    return &m_node;
}
double TransparentView::getValue() const {
    return m_node.getDouble(P::kValue, 0.0);
}

ISlnTCENode* ValueView::getNode() const {
    return &m_node;
}

// Builds the parameter name as prefix, kind and index joined by dots, so index 2 of kind "color"
// gives the prefix followed by ".color.2". Valid indexes run from 0 to count - 1; with a count of
// 3, index 3 throws. The prefix keeps views on the same node from overwriting one another's
// entries.
std::string ValueView::key(const char* kind, int index, int count) const {
    if (index < 0 || index >= count)
        throw std::out_of_range(std::string("ISlnValueView: no ") + kind + " " + std::to_string(index) +
                                " in " + m_prefix);
    return std::string(m_prefix) + "." + kind + "." + std::to_string(index);
}

CSlnColor ValueView::getColor(int index) const {
    // The temporary string from key() lives until the end of the full expression, so its c_str()
    // stays valid for the whole call. The other accessors here rely on the same rule.
    return m_node.get(key("color", index, m_colors).c_str(), CSlnColor{});
}
void ValueView::setColor(int index, const CSlnColor& color) {
    m_node.set(key("color", index, m_colors).c_str(), color);
}
double ValueView::getDouble(int index) const {
    return m_node.get(key("double", index, m_doubles).c_str(), 0.0);
}
void ValueView::setDouble(int index, double value) {
    m_node.set(key("double", index, m_doubles).c_str(), value);
}
int32_t ValueView::getInt(int index) const {
    return m_node.get(key("int", index, m_ints).c_str(), int32_t{0});
}
void ValueView::setInt(int index, int32_t value) {
    m_node.set(key("int", index, m_ints).c_str(), value);
}

// Unlike the indexed colour and number getters, a bad index yields null here instead of an
// exception. The returned pointer refers to the string stored in the node, so it stays usable only
// until that parameter is changed or erased or the node is destroyed.
const char* ValueView::getMediaURL(int index) const {
    if (index < 0 || index >= kMediaCount)
        return nullptr;
    return m_node.getText((std::string(m_prefix) + ".media." + std::to_string(index)).c_str());
}

// A null url erases the entry, so getMediaURL then returns null; an empty url is stored and comes
// back as an empty string. A bad index throws, because a write that silently went nowhere would
// lose data.
void ValueView::setMediaURL(int index, const char* url) {
    if (index < 0 || index >= kMediaCount)
        throw std::out_of_range("ISlnUserMapView: no media entry " + std::to_string(index));
    const std::string name = std::string(m_prefix) + ".media." + std::to_string(index);
    if (url)
        m_node.set(name.c_str(), std::string(url));
    else
        m_node.m_parameters.erase(name);
}

// The id is kept as text among the node's parameters. When no text is stored, the
// default-constructed id is returned, and a failed parse is not reported to the caller.
CSlnUUID ValueView::getId() const {
    CSlnUUID id;
    const char* text = m_node.getText((std::string(m_prefix) + ".id").c_str());
    if (text)
        (void)CSlnUUID::fromText(text, id);
    return id;
}

void ValueView::setId(const CSlnUUID& id) {
    m_node.set((std::string(m_prefix) + ".id").c_str(), id.toText());
}
bool ValueView::getFlag() const {
    return m_node.get((std::string(m_prefix) + ".flag").c_str(), false);
}
void ValueView::setFlag(bool flag) {
    m_node.set((std::string(m_prefix) + ".flag").c_str(), flag);
}

TCENode::TCENode(int32_t kind) : m_kind(kind) {}

// Gives up the one reference this node holds per filled slot. A child that others still reference
// lives on without a parent.
TCENode::~TCENode() {
    for (TCENode* child : m_children) {
        if (child) {
            // A node can sit in the child lists of two parents, and its back link names the one
            // that took it last. Only a link to this node is cleared, and that happens before
            // release(), which may delete the child.
            if (child->m_parent == this)
                child->m_parent = nullptr;
            child->release();
        }
    }
}

int TCENode::release() {
    // The count is copied to a local because no member may be read once the object has deleted
    // itself.
    const int left = --m_references;
    if (left <= 0)
        delete this;
    return left;
}

ISlnTCENode* TCENode::getChild(int index) const {
    if (index < 0 || index >= getChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)];
}

// Depth-first search with an explicit stack instead of recursion, so a deep tree does not use up
// the call stack. The start node counts as reached, which is what stops a node from becoming its
// own child.
bool TCENode::reaches(const TCENode* node) const {
    std::vector<const TCENode*> pending{this};
    while (!pending.empty()) {
        const TCENode* at = pending.back();
        pending.pop_back();
        if (at == node)
            return true;
        for (const TCENode* child : at->m_children) {
            if (child)
                pending.push_back(child);
        }
    }
    return false;
}

// A node may become a child here unless that would make the tree contain itself.
TCENode* TCENode::acceptableChild(ISlnTCENode* node, const char* operation) const {
    // The cast gives null both for a null pointer and for a foreign implementation of the
    // interface, so both are rejected. For the cycle test, take A with child B: adding A under B
    // asks whether A reaches B, which it does, so the call throws.
    auto* child = dynamic_cast<TCENode*>(node);
    if (!child || child->reaches(this))
        throw std::invalid_argument(std::string("ISlnTCENode::") + operation +
                                    " - node cannot be a child here");
    return child;
}

// Replaces an existing slot and never grows the list; an index outside it returns false. A null
// node empties the slot but keeps it, so later children retain their indexes. acceptableChild may
// throw, and it runs before anything is modified.
bool TCENode::setChild(int index, ISlnTCENode* node) {
    if (index < 0 || index >= getChildCount())
        return false;
    TCENode* child = node ? acceptableChild(node, "setChild") : nullptr;
    if (child) {
        // The new reference is taken before the old one is dropped. If the same node is put back
        // and the slot held its last reference, the count goes 1, 2, 1; the reverse order would
        // reach 0 and delete it.
        child->addRef();
        child->m_parent = this;
    }
    TCENode*& slot = m_children[static_cast<size_t>(index)];
    if (slot)
        slot->release();
    slot = child;
    return true;
}

// Here null is an error, unlike in setChild, since acceptableChild rejects it. The caller keeps
// its own reference; the list takes an additional one.
void TCENode::addChild(ISlnTCENode* node) {
    TCENode* child = acceptableChild(node, "addChild");
    child->addRef();
    child->m_parent = this;
    m_children.push_back(child);
}

// Returns null for a null name, an unknown name and a parameter that holds another type, without
// converting. The pointer refers to the node's own string and is not a copy.
const char* TCENode::getText(const char* name) const {
    const auto found = name ? m_parameters.find(name) : m_parameters.end();
    if (found == m_parameters.end())
        return nullptr;
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? text->c_str() : nullptr;
}

// Null is stored as an empty string, so the parameter exists afterwards and getText returns ""
// rather than null.
void TCENode::setText(const char* name, const char* value) {
    set(name, std::string(value ? value : ""));
}

// Overwrites any earlier value under the name, even one of a different type. A null name is
// ignored.
void TCENode::set(const char* name, Value value) {
    if (name)
        m_parameters[name] = std::move(value);
}

// The node's kind decides which view is offered: an image node answers getImageView and returns
// null from the other three. Views are members of the node, so the pointer dies with it and adds
// no reference.
const ISlnStandardMaterialView* TCENode::getStandardMaterialView() const {
    return m_kind == eSlnNodeTextureMap ? &m_standardView : nullptr;
}
const ISlnImageView* TCENode::getImageView() const {
    return m_kind == eSlnNodeImage ? &m_imageView : nullptr;
}
const ISlnColorView* TCENode::getColorView() const {
    return m_kind == eSlnNodeColor ? &m_colorView : nullptr;
}
const ISlnTransparentView* TCENode::getTransparentView() const {
    return m_kind == eSlnNodeTransparent ? &m_transparentView : nullptr;
}

// Deep copy whose single initial reference belongs to the caller. The copy starts without a
// parent, since it is not yet in any tree. A node that appears in two slots is cloned once per
// slot, so the copies no longer share it.
TCENode* TCENode::clone() const {
    auto* copy = new TCENode(m_kind);
    copy->m_effectKind = m_effectKind;
    copy->m_skipId = m_skipId;
    copy->m_classId = m_classId;
    copy->m_parameters = m_parameters;
    copy->m_valueViews = m_valueViews;
    for (const TCENode* child : m_children) {
        TCENode* childCopy = child ? child->clone() : nullptr;
        // Linked by hand because addChild would add a second reference that nobody releases. Empty
        // slots are copied as null to keep the indexes aligned.
        if (childCopy)
            childCopy->m_parent = copy;
        copy->m_children.push_back(childCopy); // takes over the clone's reference
    }
    return copy;
}

namespace {
constexpr const char* kNodeTag = "Node";
constexpr const char* kEmptySlotTag = "EmptySlot";
constexpr const char* kParameterTag = "P";
} // namespace

// Each parameter is written with a type name beside its value, since the value alone could not
// tell an int 1 from a double 1. read() matches these names, so the two lists must change
// together.
void TCENode::writeTo(XIXMLElement& e) const {
    putInt(e, "kind", m_kind);
    putInt(e, "effect", m_effectKind);
    putUUID(e, "classId", m_classId);
    putBool(e, "skipId", m_skipId);
    putInt(e, "views", m_valueViews);
    for (const auto& [name, value] : m_parameters) {
        XIXMLElement& p = *e.AddElement(kParameterTag);
        putText(p, "name", name);
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    putText(p, "type", "bool"), putBool(p, "value", v);
                } else if constexpr (std::is_same_v<T, int32_t>) {
                    putText(p, "type", "int"), putInt(p, "value", v);
                } else if constexpr (std::is_same_v<T, double>) {
                    putText(p, "type", "double"), putDouble(p, "value", v);
                } else if constexpr (std::is_same_v<T, CSlnPoint>) {
                    putText(p, "type", "point"), putPoint(p, "value", v);
                } else if constexpr (std::is_same_v<T, CSlnColor>) {
                    putText(p, "type", "color"), putColor(p, "value", v);
                } else {
                    // Whatever the branches above do not match is treated as text, so a new
                    // alternative in Value needs its own branch here as well as in read().
                    putText(p, "type", "text"), putText(p, "value", v);
                }
            },
            value);
    }
    for (const TCENode* child : m_children) {
        // An empty slot gets a marker element; leaving it out would shift the following children
        // down by one on reload.
        if (child)
            child->writeTo(*e.AddElement(kNodeTag));
        else
            e.AddElement(kEmptySlotTag);
    }
}

// Rebuilds a node and, recursively, its children from what writeTo produced. The caller receives
// one reference and must adopt or release it. Unknown parameter types and unexpected elements are
// signalled rather than skipped.
TCENode* TCENode::read(const XIXMLElement& e) {
    NodeRef node;
    node.adopt(new TCENode(csln9::getInt(e, "kind")));
    TCENode& n = *node.get();
    n.m_effectKind = csln9::getUnsigned(e, "effect");
    n.m_classId = csln9::getUUID(e, "classId");
    n.m_skipId = csln9::getBool(e, "skipId");
    n.m_valueViews = csln9::getInt(e, "views");
    for (int i = 0; i < e.GetChildCount(); ++i) {
        const XIXMLElement& c = *e.GetChild(i);
        if (c.GetKey() == kParameterTag) {
            const std::string name = csln9::getText(c, "name");
            const std::string type = csln9::getText(c, "type");
            if (type == "bool")
                n.set(name.c_str(), csln9::getBool(c, "value"));
            else if (type == "int")
                n.set(name.c_str(), csln9::getInt(c, "value"));
            else if (type == "double")
                n.set(name.c_str(), csln9::getDouble(c, "value"));
            else if (type == "point")
                n.set(name.c_str(), csln9::getPoint(c, "value"));
            else if (type == "color")
                n.set(name.c_str(), csln9::getColor(c, "value"));
            else if (type == "text")
                n.set(name.c_str(), csln9::getText(c, "value"));
            else
                Quorin::QrThrow::Signal("Scene file: unknown parameter type '%s'", type.c_str());
        } else if (c.GetKey() == kNodeTag) {
            TCENode* child = read(c);
            // The child arrives with one reference, which passes to the list, so it is not counted
            // again. No cycle check is needed because the child was only just created.
            child->m_parent = &n;
            n.m_children.push_back(child);
        } else if (c.GetKey() == kEmptySlotTag) {
            n.m_children.push_back(nullptr);
        } else {
            Quorin::QrThrow::Signal("Scene file: unexpected <%s> in a node", c.GetKey().c_str());
        }
    }
    TCENode* result = node.get();
    // The local NodeRef gives up its reference when the function returns. This extra one keeps the
    // node alive and becomes the caller's.
    result->addRef();
    return result;
}

// Shares a node: the caller keeps its reference and NodeRef adds one. Null clears the holder,
// while a non-null node of another implementation throws before the held node is touched.
void NodeRef::reset(ISlnTCENode* node) {
    auto* typed = dynamic_cast<TCENode*>(node);
    if (node && !typed)
        throw std::invalid_argument("ISlnTCE: the node was not made by this library");
    // Counting up first keeps the node alive when it is the one already held.
    if (typed)
        typed->addRef();
    if (m_node)
        m_node->release();
    m_node = typed;
}

// Takes over a reference the caller already owns, so nothing is added. This suits fresh results of
// new, clone() and read(), whereas reset() is for nodes owned elsewhere.
void NodeRef::adopt(TCENode* node) {
    if (m_node)
        m_node->release();
    m_node = node;
}

namespace {

// Without a root no element is written, and readTree turns that absence back into an empty
// reference.
void writeTree(XIXMLElement& e, const NodeRef& root) {
    if (root.get())
        root.get()->writeTo(*e.AddElement(kNodeTag));
}

void readTree(const XIXMLElement& e, NodeRef& root) {
    const XIXMLElement* node = e.FindElement(kNodeTag);
    root.adopt(node ? TCENode::read(*node) : nullptr);
}

// The clone is finished before adopt() releases the old tree, and the two owners share no nodes
// afterwards, so edits to one do not show in the other.
void copyTree(const NodeRef& from, NodeRef& to) {
    to.adopt(from.get() ? from.get()->clone() : nullptr);
}

} // namespace

void TCE::copyFrom(const TCE& other) {
    m_kindName = other.m_kindName;
    m_url = other.m_url;
    copyTree(other.m_root, m_root);
}

void TCE::writeTo(XIXMLElement& e) const {
    putText(e, "kind", m_kindName);
    putText(e, "url", m_url);
    writeTree(e, m_root);
}

void TCE::readFrom(const XIXMLElement& e) {
    m_kindName = getText(e, "kind");
    m_url = getText(e, "url");
    readTree(e, m_root);
}

void Media::copyFrom(const Media& other) {
    m_url = other.m_url;
    copyTree(other.m_root, m_root);
}

void Media::writeTo(XIXMLElement& e) const {
    putText(e, "url", m_url);
    writeTree(e, m_root);
}

void Media::readFrom(const XIXMLElement& e) {
    m_url = getText(e, "url");
    readTree(e, m_root);
}

// Null, a foreign implementation and the object itself are ignored without an error, leaving this
// material unchanged.
void Material::assign(const ISlnMaterial* other) {
    const auto* typed = dynamic_cast<const Material*>(other);
    if (typed && typed != this)
        copyFrom(*typed);
}

// Ensures there is a root node by creating an empty generic one; an existing root is left alone,
// so repeated calls do not replace it.
void Material::complete() {
    if (m_tce.getRootNode())
        return;
    NodeRef root;
    root.adopt(new TCENode(eSlnNodeGeneric));
    m_tce.setRootNode(root.get());
}

void Material::copyFrom(const Material& other) {
    copyRecord(other);
    m_variantKey = other.m_variantKey;
    m_tce.copyFrom(other.m_tce);
    m_media.copyFrom(other.m_media);
}

void Material::writeTo(XIXMLElement& e) const {
    writeRecord(e);
    putUUID(e, "variantKey", m_variantKey);
    // The effect and the media each write a "url" and a root node under the same names, so each
    // gets its own element to keep them apart.
    m_tce.writeTo(*e.AddElement("Effect"));
    m_media.writeTo(*e.AddElement("Media"));
}

void Material::readFrom(const XIXMLElement& e) {
    readRecord(e);
    m_variantKey = getUUID(e, "variantKey");
    m_tce.readFrom(child(e, "Effect"));
    m_media.readFrom(child(e, "Media"));
}

} // namespace csln9
