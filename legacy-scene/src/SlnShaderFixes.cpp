// Shader kinds, node walks and the fix-ups of old shader node trees.
#include "QrSln/SlnShaderFixes.h"

#include "SlnGuid.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace QrSln {

namespace {

struct ShaderKind {
    int32_t id;
    const char* name;
};

// In table order: Glazing (9) and TransparentFresnel (4) stand where older versions put them.
constexpr ShaderKind kShaderKinds[] = {
    {0, "Invalid"},       {1, "Texture"},         {2, "NeonLight"},        {3, "NeonGlass"},
    {9, "Glazing"},       {5, "Expert"},          {6, "Basic"},            {7, "ZiVuzezu"},
    {8, "FresnelWater"},  {4, "TransparentFresnel"}, {10, "DiffusFresnel"}, {11, "TextureFresnel"},
    {12, "MaxwellShader"}, {13, "MultiTexture"},  {14, "WangTiles"},       {15, "Altitude"},
    {16, "CookTorrance"}, {17, "GlossyMonteCarlo"}, {18, "GranulatedGlass"}, {19, "MatteShadow"},
    {20, "Grass"},
};

// The class id of the node that the glazing repair inserts.
constexpr unsigned char kGlazingNodeClass[16] = {0x16, 0x2E, 0x1C, 0x1A, 0x15, 0x74, 0x11, 0xD9,
                                                 0xA4, 0x5F, 0x00, 0x0D, 0x93, 0x35, 0x87, 0xA4};
constexpr int32_t kGlazingNodeKind = 7;

// A node passing either test is collapsed by the TransparentFresnel repair.
bool marked(const ISlnTCENode* node) {
    return node->passesFirstTest() || node->passesSecondTest();
}

} // namespace

// The table has to be searched by id, because position and id differ: position 4 holds Glazing
// with the id 9. An unknown id gets the name of the first entry, "Invalid".
const char* lookupShaderKindName(int32_t id) {
    for (const ShaderKind& kind : kShaderKinds) {
        if (kind.id == id)
            return kind.name;
    }
    return kShaderKinds[0].name;
}

// m_kinds and m_found run in parallel, one flag per kind. A kind added twice keeps its single
// entry and its flag.
void XCFindTCEEffect::Add(uint32_t kind) {
    for (const uint32_t k : m_kinds) {
        if (k == kind)
            return;
    }
    m_kinds.push_back(kind);
    m_found.push_back(false);
}

// Also false for a kind that was not added, so a caller cannot tell "absent from the tree" from
// "not looked for".
bool XCFindTCEEffect::Found(uint32_t kind) const {
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i] == kind)
            return m_found[i];
    }
    return false;
}

// Returns false even after a match, since true would end the walk before the other kinds are
// found. The flags are not reset between walks, so each tree needs a new object.
bool XCFindTCEEffect::Visit(ISlnTCENode* node) {
    const uint32_t effect = node->getEffectKind();
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i] == effect)
            m_found[i] = true;
    }
    return false;
}

XCFixSLNDatas::XCFixSLNDatas(TSlnComPtr<ISlnMgr> manager, const Quorin::XILocalizer& localizer)
    : m_manager(std::move(manager)), m_localizer(localizer) {
    if (!m_manager)
        throw std::invalid_argument("SlnMgr is NULL");
}

// Raises a value to one of three steps: 200 gives 900, 201 gives 990 and 991 gives 1000. Applying
// it twice can change the result again: 150 becomes 900, and 900 becomes 990.
double XCFixSLNDatas::Remap(double value) {
    if (value <= 200.0)
        return 900.0;
    if (value <= 990.0)
        return 990.0;
    return 1000.0;
}

// Outside the full range each channel is cut to a quarter, rounded down, so 255 becomes 63; the
// first component is set to 0. A second conversion would darken the color again, to 15.
CSlnColor XCFixSLNDatas::ConvertColor(const CSlnColor& color, bool fullRange) {
    if (fullRange)
        return color;
    return {0, static_cast<unsigned char>(color.c1 / 4), static_cast<unsigned char>(color.c2 / 4),
            static_cast<unsigned char>(color.c3 / 4)};
}

void XCFixSLNDatas::appendReport(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts off a longer text at 2047 characters and still terminates it, so a very long
    // name shortens the report line instead of overrunning the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_report += buffer;
}

// Returns an id that is not null and not yet in m_ids, and records it. Properties and user maps
// share that table, so a clash between the two is found as well. The first holder keeps its id;
// later ones get a new one.
CSlnUUID XCFixSLNDatas::registerId(const CSlnUUID& current, const char* kind, const std::string& name,
                                   bool& replaced) {
    CSlnUUID id = current;
    replaced = false;
    if (id.isNull()) {
        appendReport("NULL id for %s \"%s\"\n", kind, name.c_str());
        id = newGuid();
        replaced = true;
        appendReport("\tNew id(%s) assigned\n", id.toText().c_str());
    } else if (const auto found = m_ids.find(id); found != m_ids.end()) {
        // Reported before the id is replaced, while `id` and `found` still describe the clash.
        appendReport("Duplicate id(%s) for %s: previous=\"%s\", current=\"%s\"\n", id.toText().c_str(), kind,
                     found->second.second.c_str(), name.c_str());
        id = newGuid();
        replaced = true;
        appendReport("\tNew id(%s) assigned to duplicate\n", id.toText().c_str());
    }
    m_ids[id] = {kind, name};
    return id;
}

void XCFixSLNDatas::checkId(ISlnPersistent* record, const char* kind, const std::string& name) {
    bool replaced = false;
    const CSlnUUID id = registerId(record->getId(), kind, name, replaced);
    // Written back only when it changed, so a record with a good id is left untouched.
    if (replaced)
        record->setId(id);
}

void XCFixSLNDatas::checkId(ISlnUserMapView* map, const char* kind, const std::string& name) {
    bool replaced = false;
    const CSlnUUID id = registerId(map->getId(), kind, name, replaced);
    if (replaced)
        map->setId(id);
}

// The order matters: the tree's shape is repaired first, so that the walks see the final nodes;
// then the color range is settled, because Visit() reads it; only then are the values converted.
// An exception on the way does not undo changes already made.
void XCFixSLNDatas::ProcessProperty(ISlnMaterial* property) {
    m_fullRange = false;
    if (!property)
        throw std::runtime_error("XCFixSLNDatas::ProcessProperty - Property is NULL");
    ISlnPersistent* record = property->getInfo();
    const char* recordName = record->getName();
    checkId(record, "property", recordName ? recordName : "");

    ISlnTCE* tce = property->getTCE();
    if (!tce)
        throw std::runtime_error("XCFixSLNDatas::ProcessProperty - TCE is NULL");
    m_kindName = tce->getKindName() ? tce->getKindName() : "";
    m_firstUserMap = nullptr;

    // The two overloads do different work: the one taking the whole TCE inserts a node, the one
    // taking a node removes marked ones.
    if (m_kindName == "Glazing")
        FixGlazingShaderProperties(tce);
    else if (m_kindName == "TransparentFresnel")
        FixGlazingShaderProperties(tce->getRootNode());

    // Checked before the first walk, so that a tree without a root is named as such.
    ISlnTCENode* root = tce->getRootNode();
    if (!root)
        throw std::runtime_error("XCFixSLNDatas::ProcessProperty - Root node is NULL");
    // A separate walk, since one node of either kind anywhere in the tree decides for the colors
    // of all its nodes, including those visited before it.
    XCFindTCEEffect find;
    find.Add(6);
    find.Add(5);
    find.Traverse(root);
    m_fullRange = find.Found(6) || find.Found(5);

    Traverse(root);
    // Only one user map per property gets the flag: the first one met, parents before children.
    if (m_firstUserMap)
        m_firstUserMap->setFlag(true);
    // Cleared so that no kind name or pointer into this tree is carried on to the next property.
    m_kindName.clear();
    m_firstUserMap = nullptr;
}

// Converts the values of one node in place and returns false, so that Traverse goes on. The color
// slot depends on the view: 3 for parameters, 2 for the user map, 1 for the second extra view and
// 0 for the first. The remapped number is at index 0 in each of them.
bool XCFixSLNDatas::Visit(ISlnTCENode* node) {
    if (ISlnValueView* parameters = node->getParameterView()) {
        parameters->setColor(3, ConvertColor(parameters->getColor(3), m_fullRange));
        parameters->setDouble(0, Remap(parameters->getDouble(0)));
        // GranulatedGlass keeps its first integer, and its second one from 700 up: 650 becomes
        // 800, 700 stays. The other kinds get 1000 for both.
        if (m_kindName != "GranulatedGlass") {
            parameters->setInt(0, 1000);
            parameters->setInt(1, 1000);
        } else if (parameters->getInt(1) < 700) {
            parameters->setInt(1, 800);
        }
        if (m_kindName == "NeonLight" || m_kindName == "NeonGlass") {
            double value = parameters->getDouble(1);
            // 5000 becomes 1200, while 20000 is kept.
            if (value < 10000.0)
                value = 1200.0;
            parameters->setDouble(1, value);
            if (m_kindName == "NeonLight")
                parameters->setColor(1, {0, 0, 0, 0});
        } else if (m_kindName == "Glazing") {
            parameters->setDouble(2, 1.5);
        }
    }
    if (ISlnUserMapView* map = node->getUserMap()) {
        if (!m_firstUserMap)
            m_firstUserMap = map;
        // The skip concerns only the id; color and number are converted either way.
        if (!node->getSkipId()) {
            const char* url = nullptr;
            // The first URL found in slots 1 to 11 serves only as the map's name in the report and
            // in the id table.
            for (int i = 1; i <= 11 && !url; ++i)
                url = map->getMediaURL(i);
            std::string name;
            if (url) {
                name = url;
            } else {
                m_report += "User map without URL ???\n";
                name = "no url";
            }
            checkId(map, "user map", name);
        }
        map->setColor(2, ConvertColor(map->getColor(2), m_fullRange));
        map->setDouble(0, Remap(map->getDouble(0)));
    }
    if (ISlnValueView* extra = node->getSecondExtraView()) {
        extra->setColor(1, ConvertColor(extra->getColor(1), m_fullRange));
        extra->setDouble(0, Remap(extra->getDouble(0)));
    }
    if (ISlnValueView* extra = node->getFirstExtraView()) {
        extra->setColor(0, ConvertColor(extra->getColor(0), m_fullRange));
        extra->setDouble(0, Remap(extra->getDouble(0)));
    }
    return false;
}

// Finds the first node that passes the first test and puts a new node between it and its first
// child: anchor, child becomes anchor, inserted, child. A tree without such a node is left as it
// is.
void FixGlazingShaderProperties(ISlnTCE* tce) {
    if (!tce)
        throw std::runtime_error("FixGlazingShaderProperties - TCE is NULL");
    ISlnTCENode* anchor = nullptr;
    // Follows only the first child at each level; nodes in other branches are not considered.
    for (ISlnTCENode* at = tce->getRootNode(); at && !anchor; at = at->getChildCount() > 0 ? at->getChild(0) : nullptr) {
        if (at->passesFirstTest())
            anchor = at;
    }
    if (!anchor)
        return;
    // adopt() takes over the reference that comes with the new node, so no addRef() follows.
    TSlnComPtr<ISlnTCENode> inserted = TSlnComPtr<ISlnTCENode>::adopt(tce->createNode(kGlazingNodeKind));
    CSlnUUID classId;
    for (int i = 0; i < 16; ++i)
        classId.bytes[i] = kGlazingNodeClass[i];
    inserted->setClassId(classId);
    // The old first child is hung below the new node before its slot is overwritten; afterwards
    // the anchor would no longer lead to it.
    if (ISlnTCENode* first = anchor->getChild(0))
        inserted->addChild(first);
    if (!anchor->setChild(0, inserted.get()))
        anchor->addChild(inserted.get()); // an anchor without children gets the node as its first
}

// Removes marked nodes below `node`, level by level; `node` itself is not tested. The passes
// repeat because a child that moves up may be marked too, and the descent starts only when no
// child is marked any more.
void FixGlazingShaderProperties(ISlnTCENode* node) {
    if (!node)
        throw std::runtime_error("FixGlazingShaderProperties - Node is NULL");
    bool anyMarked = true;
    while (anyMarked) {
        anyMarked = false;
        // Children are handled from last to first, and from the first marked one on, those before
        // it collapse as well. With A, B, C and only B marked, C stays while B and A are each
        // replaced by their first child.
        bool collapsing = false;
        for (int i = node->getChildCount() - 1; i >= 0; --i) {
            ISlnTCENode* child = node->getChild(i);
            if (!child)
                continue;
            if (marked(child)) {
                anyMarked = true;
                collapsing = true;
            }
            if (!collapsing)
                continue;
            // The child's first child takes its place; held while the slot changes, since the
            // child (and with it its children) may go away when the slot lets it go.
            TSlnComPtr<ISlnTCENode> first;
            if (child->getChildCount() > 0 && child->getChild(0)) {
                first = TSlnComPtr<ISlnTCENode>::adopt(child->getChild(0));
                first->addRef();
                first->setParent(node);
            }
            // A child without a first child leaves a null in its slot. The number of slots stays
            // the same, so later walks have to expect empty ones.
            node->setChild(i, first.get());
        }
    }
    for (int i = node->getChildCount() - 1; i >= 0; --i) {
        if (ISlnTCENode* child = node->getChild(i))
            FixGlazingShaderProperties(child);
    }
}

} // namespace QrSln

namespace Quorin::Vexil {

// Visits a node before its children, in slot order. True from Visit() ends the whole walk, as each
// level passes it up at once; false means that the tree was walked to its end.
bool XCTCENodesTraversor::Traverse(ISlnTCENode* node) {
    if (!node)
        throw std::runtime_error("XCTCENodesTraversor::Traverse - TCE node is NULL");
    if (Visit(node))
        return true;
    // Read after Visit(), so that the count includes what the visit may have changed on this node.
    const int count = node->getChildCount();
    for (int i = 0; i < count; ++i) {
        // Slots cleared by a repair are passed over.
        if (ISlnTCENode* child = node->getChild(i); child && Traverse(child))
            return true;
    }
    return false;
}

// Raises the channel, scaled to 0 to 1, to the power 1/2.2 and rounds down: 128 becomes 186, while
// 0 and 255 stay as they are.
unsigned char XCGammaCorrection::Correct(unsigned char c) {
    const float p = std::pow(static_cast<float>(c) / 255.0f, 0.45454544f);
    return static_cast<unsigned char>(255.0f * p);
}

// Corrects the colors of one view per node, the first present in this order: user map, parameters,
// first extra, second extra. The remaining views of that node keep their colors.
bool XCGammaCorrection::Visit(ISlnTCENode* node) {
    ISlnValueView* view = node->getUserMap();
    if (!view)
        view = node->getParameterView();
    if (!view)
        view = node->getFirstExtraView();
    if (!view)
        view = node->getSecondExtraView();
    if (!view)
        return false;
    for (int i = 0; i < view->getColorCount(); ++i) {
        const CSlnColor c = view->getColor(i);
        // The first component is not kept but set to 0, as in ConvertColor.
        view->setColor(i, {0, Correct(c.c1), Correct(c.c2), Correct(c.c3)});
    }
    return false;
}

} // namespace Quorin::Vexil
