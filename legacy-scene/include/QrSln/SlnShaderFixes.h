#pragma once

// Legacy shader kinds, the walk over a shader's node tree, and the conversions that bring the
// node trees of old shader files up to date: the value fix-ups (files of version 5 and below),
// the gamma correction (version 7 and below) and the two glazing repairs.
#include "CSln9/ISlnMgr.h"
#include "CSln9/TSlnComPtr.h"
#include "QrSln/SlnExport.h"
#include "QuorinTools/XILocalizer.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace QrSln {

// The kind name of a shader kind id (the "Model" of a shader file); "Invalid" for ids not in the
// table.
SLN_EXPORT const char* lookupShaderKindName(int32_t id);

} // namespace QrSln

namespace Quorin::Vexil {

// Depth-first visitor of a node tree: parents before children, children in slot order.
class SLN_EXPORT XCTCENodesTraversor {
public:
    virtual ~XCTCENodesTraversor() = default;
    // True stops the walk.
    virtual bool Visit(ISlnTCENode* node) = 0;
    // Visits the node and its subtree (cleared child slots are passed over); true when a visit
    // stopped the walk. A null node throws "XCTCENodesTraversor::Traverse - TCE node is NULL".
    bool Traverse(ISlnTCENode* node);
};

// Brings the colours of a node's first value view (user map, parameter view, first extra view,
// second extra view) from gamma 1 to 2.2: each becomes (0, g(c1), g(c2), g(c3)).
class SLN_EXPORT XCGammaCorrection final : public XCTCENodesTraversor {
public:
    bool Visit(ISlnTCENode* node) override;
    // 255 × (c / 255)^0.45454544, truncated, in single precision.
    static unsigned char Correct(unsigned char c);
};

} // namespace Quorin::Vexil

namespace QrSln {

// Finds which of a set of effect kinds occur in a tree.
class SLN_EXPORT XCFindTCEEffect final : public Quorin::Vexil::XCTCENodesTraversor {
public:
    // Adds a wanted kind (once) with a cleared found flag.
    void Add(uint32_t kind);
    [[nodiscard]] bool Found(uint32_t kind) const;
    bool Visit(ISlnTCENode* node) override;

private:
    std::vector<uint32_t> m_kinds;
    std::vector<bool> m_found;
};

// A localizer that has no texts.
class SLN_EXPORT XCFakeLocalizer final : public Quorin::XILocalizer {
public:
    [[nodiscard]] const char* Localize(const char*) const override { return ""; }
};

// The value fix-ups of shaders of version 5 and below, one property (material) at a time.
// Identifiers of properties and user maps are made unique across the properties processed by
// one fixer; every change of an identifier is written to the report.
class SLN_EXPORT XCFixSLNDatas final : public Quorin::Vexil::XCTCENodesTraversor {
public:
    // A null manager throws std::invalid_argument "SlnMgr is NULL".
    XCFixSLNDatas(TSlnComPtr<ISlnMgr> manager, const Quorin::XILocalizer& localizer);

    void ProcessProperty(ISlnMaterial* property);
    bool Visit(ISlnTCENode* node) override;

    [[nodiscard]] const std::string& Report() const { return m_report; }
    // The remap of fix-up doubles: up to 200 gives 900, up to 990 gives 990, above gives 1000.
    static double Remap(double value);
    // (0, c1/4, c2/4, c3/4) unless full range.
    static CSlnColor ConvertColor(const CSlnColor& color, bool fullRange);

private:
    void appendReport(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void checkId(ISlnPersistent* record, const char* kind, const std::string& name);
    void checkId(ISlnUserMapView* map, const char* kind, const std::string& name);
    CSlnUUID registerId(const CSlnUUID& current, const char* kind, const std::string& name, bool& replaced);

    TSlnComPtr<ISlnMgr> m_manager;
    const Quorin::XILocalizer& m_localizer;
    std::string m_report;
    std::map<CSlnUUID, std::pair<std::string, std::string>> m_ids;
    std::string m_kindName;
    ISlnUserMapView* m_firstUserMap = nullptr;
    bool m_fullRange = false;
};

// The glazing repairs: for a "Glazing" TCE a node of kind 7 is put between the anchor (the
// first node passing the first test on the path of first children from the root) and its first
// child; for a "TransparentFresnel" tree, children passing either test are collapsed into their
// first child, repeatedly, on every level.
SLN_EXPORT void FixGlazingShaderProperties(ISlnTCE* tce);
SLN_EXPORT void FixGlazingShaderProperties(ISlnTCENode* node);

} // namespace QrSln
