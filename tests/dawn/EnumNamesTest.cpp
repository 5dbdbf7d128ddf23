/*
 * Pins down the names and numeric values of the document's enumerations, so that a renamed or
 * renumbered entry is noticed. A table holds the expected rows for each enumeration together with
 * its lookups, and parameterised tests run over it: known values are written and read back,
 * unknown names and unnamed values must give the fallback. The remaining tests check the kind
 * bits, the selection masks built from them, the mappings from kinds to asset and media types, and
 * the visibility flags written as lists of names.
 */
#include "api/Archetype.h"
#include "document/AssetEnums.h"
#include "document/EntityEnums.h"
#include "document/ImporterEnums.h"
#include "log/LogLevelNames.h"
#include "document/MediaEnums.h"
#include "document/SelectionContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using Raw = std::int64_t;

// One enumeration's name table as stored files see it, with its lookups reduced to raw values so
// that one test covers every table. The expected rows are written out in full here.
struct NameTableCase {
    // Doubles as the parameter's test name, so it has to be unique and made of letters, digits or
    // underscores.
    std::string table;
    // Each row is checked in both directions when the table has a reverse lookup, so neither a
    // value nor a name may appear twice in such a table.
    std::vector<std::pair<Raw, std::string>> rows;
    // Further names that read as a value but are never written.
    std::vector<std::pair<std::string, Raw>> aliases;
    // Takes the raw value, which lets a test pass numbers that match no enumerator.
    std::function<std::string(Raw)> write;
    // Empty when the table has no reverse lookup.
    std::function<Raw(std::string_view)> read;
    // The result for a name that is not in the table. It can equal a real value: an unknown log
    // level reads as 1, which is also INFO, so a caller cannot tell the two apart. It has no
    // effect when read is empty.
    Raw unknownNameReadsAs;
    // Values expected to produce unnamedWrittenAs. For flag types they include combinations and
    // values one bit away from a named one.
    std::vector<Raw> unnamedValues;
    std::string unnamedWrittenAs;
    // Names outside the table worth trying besides the ones every table is tried with.
    std::vector<std::string> unknownNames;
};

// Deduces the enumeration from the function pointer. The value is first narrowed to the
// enumeration's underlying type, so a raw 0xffffffff reaches an enumeration based on a signed
// 32-bit integer as -1.
template <typename E> std::function<std::string(Raw)> writer(std::string (*toName)(E)) {
    return [toName](Raw value) {
        return toName(static_cast<E>(static_cast<std::underlying_type_t<E>>(value)));
    };
}

// Counterpart of writer. Widening to 64 bits keeps an unsigned 0x80000000 positive, so it compares
// equal to the literal in the rows.
template <typename E> std::function<Raw(std::string_view)> reader(E (*fromName)(std::string_view)) {
    return [fromName](std::string_view name) {
        return static_cast<Raw>(foundation::toUnderlying(fromName(name)));
    };
}

// Changes its own copy of the text. The characters pass through unsigned char because the C case
// functions are undefined for negative values other than EOF.
std::string withCase(std::string text, int (*convert)(int)) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [convert](unsigned char c) { return static_cast<char>(convert(c)); });
    return text;
}

// The expected values are literals instead of enumerators, because a comparison with the
// enumerators would follow a renumbering without failing. Names match whole values, not single
// bits: 0x7000040 is "SceneGraph" as a selection context but has no name as an archetype type, and
// 0x40, although part of that context, has no name as a context. When an enumerator is added, add
// its row and check that its value is not listed among the unnamed ones.
std::vector<NameTableCase> nameTableCases() {
    return {
        {"ArchetypeType",
         {{0x1, "Archetype"},
          {0x2, "Asset"},
          {0x4, "ObjectDefinition"},
          {0x8, "Environment"},
          {0x10, "LightDefinition"},
          {0x20, "Camera"},
          {0x40, "Material"},
          {0x80, "Mesh"},
          {0x100, "Texture"},
          {0x200, "Baking"},
          {0x400, "Render"},
          {0x800, "Gizmo"},
          {0x1000, "HighlightGizmo"},
          {0x2000, "SpotLightGizmo"},
          {0x4000, "SafeFrame"},
          {0x8000, "BoundingBox"},
          {0x10000, "CompassGizmo"},
          {0x20000, "CameraGizmo"},
          {0x40000, "CameraTargetGizmo"},
          {0x80000, "TargetGizmo"},
          {0x100000, "GridGizmo"},
          {0x200000, "OrthoCamera"},
          {0x400000, "SceneGraphItem"},
          {0x800000, "Instance"},
          {0x1000000, "ObjectInstance"},
          {0x2000000, "GroupInstance"},
          {0x4000000, "LightInstance"},
          {0x8000000, "ProjectSettings"},
          {0x10000000, "VisibilityConfig"},
          {0x20000000, "Ground"},
          {0x40000000, "FreeCamera"},
          {0x80000000, "Auxiliary"}},
         {},
         writer(&Archetype::typeToString),
         reader(&Archetype::typeFromString),
         0,
         {0, 0x7000040, 0x3, 0x100000000},
         "Unknown",
         {"SceneGraph", "Archetypes"}},
        {"SelectionContext",
         {{0x403ffbf4, "AssetManager"},
          {0x10000000, "VisibilityConfig"},
          {0x7000040, "SceneGraph"},
          {0x600, "View"},
          {0x20, "Camera"},
          {0x8, "Environment"}},
         {},
         writer(&selectionContextToString),
         reader(&selectionContextFromString),
         0,
         {0, 0x40, 0x20000000, 0x403ffbf5},
         "Unknown",
         {"Material"}},
        {"AssetType",
         {{0x2, "ObjectDefinition"},
          {0x4, "LightDefinition"},
          {0x8, "Material"},
          {0x10, "Mesh"},
          {0x20, "Texture"},
          {0x40, "FileConfig"},
          {0x80, "SceneGraph"},
          {0x100, "RawData"},
          {0x200, "Gizmo"},
          {0x400, "HighlightGizmo"},
          {0x800, "SafeFrame"},
          {0x1000, "BoundingBox"},
          {0x2000, "SpotLightGizmo"},
          {0x4000, "CompassGizmo"},
          {0x8000, "CameraGizmo"},
          {0x10000, "CameraTargetGizmo"},
          {0x20000, "TargetGizmo"},
          {0x40000, "GridGizmo"},
          {0x80000, "File"}},
         {},
         writer(&assetTypeToString),
         reader(&assetTypeFromString),
         0,
         {0, 0x1, 0x6, 0x100000},
         "Unknown",
         {"Camera", "Archetype"}},
        {"AssetState",
         {{0, "None"}, {1, "Dirty"}, {2, "Unfound"}},
         {},
         writer(&assetStateToString),
         reader(&assetStateFromString),
         3,
         {3, 0xffffffff},
         "Unknown",
         {"Missing"}},
        {"TextureFormat",
         {{0, "R8"}, {1, "RGB24"}, {2, "BGR24"}, {3, "RGBA32"}, {4, "ARGB32"}, {5, "BGRA32"}},
         {{"Default", 1}},
         writer(&textureFormatToString),
         reader(&textureFormatFromString),
         2,
         {6, 0xffffffff},
         "Unknown",
         {"RGB", "RGBA"}},
        {"RenderType",
         {{1, "Perspective"}, {2, "Panorama"}},
         {},
         writer(&renderTypeToString),
         reader(&renderTypeFromString),
         0,
         {0, 3},
         "Unknown",
         {"Orthographic"}},
        {"AuxiliaryCamera",
         {{0, "Font"}, {1, "Back"}, {2, "Left"}, {3, "Right"}, {4, "Top"}, {5, "Bottom"}},
         {},
         writer(&auxiliaryCameraToString),
         reader(&auxiliaryCameraFromString),
         0,
         {6, 7},
         "Count",
         {"Front", "Count"}},
        {"HeliodonMode",
         {{1, "DateTime"}, {2, "Manual"}},
         {},
         writer(&heliodonModeToString),
         reader(&heliodonModeFromString),
         0,
         {0, 3},
         "Unknown",
         {"Date"}},
        {"MaterialModel",
         {{1, "Realistic"}, {2, "PbrMetallic"}, {3, "Emissive"}, {4, "Water"}, {5, "Overlay"}},
         {},
         writer(&materialModelToString),
         reader(&materialModelFromString),
         0,
         {0, 6, 0xffffffff},
         "Unknown",
         {"Pbr"}},
        {"MaterialVisibility",
         {{0, "Public"}, {1, "OnlyPresets"}, {2, "HideTexture"}, {4, "Private"}},
         {},
         writer(&materialVisibilityName),
         reader(&materialVisibilityFromName),
         0,
         {3, 5, 8},
         "Unknown",
         {"Hidden"}},
        {"SubSectionType",
         {{0, "Mesh"}, {1, "Line"}},
         {},
         writer(&subSectionTypeToString),
         reader(&subSectionTypeFromString),
         2,
         {2, 3},
         "Unknown",
         {"Point"}},
        {"ImporterType",
         {{1, "Texture"},
          {2, "WavefrontObj"},
          {3, "SolvaneArchive"},
          {4, "SolvaneObject"},
          {5, "SolvaneShader"},
          {6, "SketchUp"},
          {7, "RawData"},
          {8, "Medx"}},
         {},
         writer(&importerTypeName),
         reader(&importerTypeFromName),
         0,
         {0, 9},
         "Unknown",
         {"Obj"}},
        {"ImporterOptionKind",
         {{1, "Finalize"}, {2, "Embedded"}, {3, "Up"}, {4, "Scale"}, {5, "Hierarchy"}, {6, "Views"}},
         {},
         writer(&importerOptionKindName),
         reader(&importerOptionKindFromName),
         0,
         {0, 7},
         "Unknown",
         {"Down"}},
        {"LogLevel",
         {{0, "DEBUG"}, {1, "INFO"}, {2, "WARNING"}, {3, "ERROR"}, {4, "CRITICAL"}},
         {},
         writer(&logLevelName),
         reader(&logLevelFromName),
         1,
         {5, 7},
         "INFO",
         {"WARN", "FATAL"}},
        {"MediaTypeName",
         {{1, "Material"}, {2, "Object"}, {3, "Texture"}},
         {},
         writer(&mediaTypeName),
         {},
         0,
         {0, 4, 6},
         "",
         {}},
        {"MediaTypeStoreCode",
         {{1, "slns"}, {2, "slno"}, {3, "slnp"}},
         {},
         writer(&mediaTypeStoreCode),
         reader(&mediaTypeFromStoreCode),
         0,
         {0, 4, 6},
         "",
         {"Object", "sln"}},
        {"Language",
         {{0, "de"}, {1, "en"}, {2, "es"}, {3, "fr"}, {4, "it"}, {5, "ja"}, {6, "ko"}, {7, "ru"}, {8, "zh"}},
         {},
         writer(&languageCode),
         {},
         0,
         {9, -1},
         "",
         {}},
        {"MediaSort",
         {{0, "price-asc"}, {1, "price-desc"}, {2, "date-asc"}, {3, "date-desc"}},
         {},
         writer(&mediaSortKey),
         {},
         0,
         {4, -1},
         "",
         {}},
    };
}

// GoogleTest finds this overload by argument-dependent lookup and prints the table's name for a
// parameter, where it would otherwise dump the object's bytes.
void PrintTo(const NameTableCase& table, std::ostream* out) {
    *out << table.table;
}

// Leaves out the tables without a reverse lookup, which are MediaTypeName, Language and MediaSort.
// The read test calls read without checking it, and calling an empty std::function throws.
std::vector<NameTableCase> readableCases() {
    std::vector<NameTableCase> cases = nameTableCases();
    std::erase_if(cases, [](const NameTableCase& table) { return !table.read; });
    return cases;
}

// Gives a test the name of its table, so a failure in the output points to the enumeration
// concerned.
std::string tableName(const testing::TestParamInfo<NameTableCase>& info) {
    return info.param.table;
}

// Has no state of its own. The derived fixture below exists so that the read test can be
// instantiated with the shorter list.
class EnumNames : public testing::TestWithParam<NameTableCase> {};
// The tables that also turn names back into values.
class EnumNamesRead : public EnumNames {};

TEST_P(EnumNames, WritesEveryValueByNameAndReadsItBack) {
    const NameTableCase& table = GetParam();
    for (const auto& [value, name] : table.rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(table.write(value), name);
        // Tables that can only write still have their names checked; just the way back is skipped.
        if (table.read) {
            EXPECT_EQ(table.read(name), value);
        }
    }
    // Aliases make sense only for reading, and an empty read must not be called.
    if (!table.read) {
        return;
    }
    for (const auto& [alias, value] : table.aliases) {
        SCOPED_TRACE(alias);
        // Only the reading direction is checked for an alias. "Default" reads as texture format 1,
        // but 1 is written as "RGB24", which the rows above have already confirmed.
        EXPECT_EQ(table.read(alias), value);
    }
}

TEST_P(EnumNamesRead, ReadsANameOutsideTheTableAsItsDefault) {
    const NameTableCase& table = GetParam();
    // Looks at the rows only, not at the aliases. An alias listed among the unknown names would be
    // tried and would fail.
    const auto isTableName = [&table](const std::string& text) {
        return std::any_of(table.rows.begin(), table.rows.end(),
                           [&text](const auto& row) { return row.second == text; });
    };
    std::vector<std::string> unknown = table.unknownNames;
    // Tried on each readable table. "Unknown" is what several tables write for an unnamed value,
    // and it must not read as anything special; "0" and "1" show that digits are not parsed as
    // values.
    unknown.insert(unknown.end(), {"", " ", "Unknown", "0", "1"});
    for (const auto& row : table.rows) {
        // Names compare byte for byte: another case, a trailing blank or a truncation is no name.
        unknown.push_back(withCase(row.second, ::tolower));
        unknown.push_back(withCase(row.second, ::toupper));
        unknown.push_back(row.second + " ");
        unknown.push_back(row.second.substr(0, row.second.size() - 1));
    }
    for (const std::string& name : unknown) {
        // Some variants are real names again. The lower-case form of "slns" is "slns" itself, and
        // the upper-case form of "DEBUG" is "DEBUG", so they must be skipped here and not expected
        // to read as the default.
        if (isTableName(name)) {
            continue;
        }
        // The quotes make an empty name or a trailing blank visible in the failure message.
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_EQ(table.read(name), table.unknownNameReadsAs);
    }
}

// The fallback differs between tables: log levels 5 and 7 are written as "INFO", camera values 6
// and 7 as "Count", and an unnamed language as empty text.
TEST_P(EnumNames, WritesAValueWithoutANameAsTheTablesFallback) {
    const NameTableCase& table = GetParam();
    for (const Raw value : table.unnamedValues) {
        SCOPED_TRACE(value);
        EXPECT_EQ(table.write(value), table.unnamedWrittenAs);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTables, EnumNames, testing::ValuesIn(nameTableCases()), tableName);
// The same prefix can be used twice because the fixture names differ.
INSTANTIATE_TEST_SUITE_P(AllTables, EnumNamesRead, testing::ValuesIn(readableCases()), tableName);

using Kind = Archetype::Type;

// Lists the single-bit kinds for the tests below. A new kind belongs here too, or the selection
// test will not try it against the contexts.
constexpr Kind kEveryKind[] = {
    Kind::Archetype,
    Kind::Asset,
    Kind::ObjectDefinition,
    Kind::Environment,
    Kind::LightDefinition,
    Kind::Camera,
    Kind::Material,
    Kind::Mesh,
    Kind::Texture,
    Kind::Baking,
    Kind::Render,
    Kind::Gizmo,
    Kind::HighlightGizmo,
    Kind::SpotLightGizmo,
    Kind::SafeFrame,
    Kind::BoundingBox,
    Kind::CompassGizmo,
    Kind::CameraGizmo,
    Kind::CameraTargetGizmo,
    Kind::TargetGizmo,
    Kind::GridGizmo,
    Kind::OrthoCamera,
    Kind::SceneGraphItem,
    Kind::Instance,
    Kind::ObjectInstance,
    Kind::GroupInstance,
    Kind::LightInstance,
    Kind::ProjectSettings,
    Kind::VisibilityConfig,
    Kind::Ground,
    Kind::FreeCamera,
    Kind::Auxiliary,
};

// One bit per kind, no bit used twice and a full 32-bit union together mean that there are exactly
// 32 kinds. If one is left out of the list, its bit is missing from the union and the last check
// fails.
TEST(ArchetypeKinds, EachKindIsItsOwnBitAndTogetherTheyFillTheLowThirtyTwoBits) {
    Kind all = Kind::None;
    for (const Kind kind : kEveryKind) {
        SCOPED_TRACE(Archetype::typeToString(kind));
        EXPECT_EQ(std::popcount(foundation::toUnderlying(kind)), 1);
        // Has to run before the kind is added to the union, since afterwards the kind would always
        // overlap with itself.
        EXPECT_FALSE(foundation::hasAnyFlag(all, kind)) << "two kinds share a bit";
        all |= kind;
    }
    EXPECT_EQ(foundation::toUnderlying(all), 0xffffffffu);
}

// States the expected content of a context twice, as a number and as a list of kinds, so a slip in
// either one shows up as a mismatch.
struct ContextCase {
    SelectionContext context;
    std::uint64_t mask;
    std::vector<Kind> kinds;
};

// The masks are sums of the kind bits. View is Baking 0x200 plus Render 0x400, which gives 0x600.
// SceneGraph is Material 0x40 plus the three instance bits 0x1000000, 0x2000000 and 0x4000000,
// which gives 0x7000040.
std::vector<ContextCase> contextCases() {
    return {
        {SelectionContext::AssetManager,
         0x403ffbf4,
         {Kind::ObjectDefinition, Kind::LightDefinition, Kind::Camera, Kind::Material, Kind::Mesh,
          Kind::Texture, Kind::Baking, Kind::Gizmo, Kind::HighlightGizmo, Kind::SpotLightGizmo,
          Kind::SafeFrame, Kind::BoundingBox, Kind::CompassGizmo, Kind::CameraGizmo, Kind::CameraTargetGizmo,
          Kind::TargetGizmo, Kind::GridGizmo, Kind::OrthoCamera, Kind::FreeCamera}},
        {SelectionContext::VisibilityConfig, 0x10000000, {Kind::VisibilityConfig}},
        {SelectionContext::SceneGraph,
         0x7000040,
         {Kind::Material, Kind::ObjectInstance, Kind::GroupInstance, Kind::LightInstance}},
        {SelectionContext::View, 0x600, {Kind::Baking, Kind::Render}},
        {SelectionContext::Camera, 0x20, {Kind::Camera}},
        {SelectionContext::Environment, 0x8, {Kind::Environment}},
    };
}

TEST(SelectionContexts, AreTheMasksOfTheirKindsAndAcceptExactlyThoseKinds) {
    for (const ContextCase& row : contextCases()) {
        SCOPED_TRACE(selectionContextToString(row.context));
        Kind unionOfKinds = Kind::None;
        for (const Kind kind : row.kinds) {
            unionOfKinds = unionOfKinds | kind;
        }
        // Compares with the literal, which guards the number itself; the next check guards its
        // meaning in terms of kinds.
        EXPECT_EQ(foundation::toUnderlying(row.context), row.mask);
        EXPECT_EQ(kindsOf(row.context), unionOfKinds);
        for (const Kind kind : kEveryKind) {
            // Goes through all 32 kinds and not just the listed ones, so a context that accepts
            // one kind too many fails as well.
            const bool listed = std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end();
            EXPECT_EQ(acceptsKind(row.context, kind), listed) << Archetype::typeToString(kind);
        }
        // None has no bits, so it must be refused even though no bit of it lies outside the mask.
        EXPECT_FALSE(acceptsKind(row.context, Kind::None));
    }
}

TEST(KindMasks, CombineAndTestLikeBitSets) {
    const Kind instances = Kind::ObjectInstance | Kind::GroupInstance | Kind::LightInstance;
    EXPECT_EQ(foundation::toUnderlying(instances), 0x7000000u);
    // The two masks share GroupInstance, which is enough for "any". Ground is missing from the
    // instances, so "all" fails on the next line.
    EXPECT_TRUE(foundation::hasAnyFlag(instances, Kind::GroupInstance | Kind::Ground));
    EXPECT_FALSE(foundation::hasAllFlags(instances, Kind::GroupInstance | Kind::Ground));
    EXPECT_EQ(instances & ~Kind::GroupInstance, Kind::ObjectInstance | Kind::LightInstance);
    // Exclusive or toggles: LightInstance was set and is removed, Ground was not set and is added.
    EXPECT_EQ(instances ^ Kind::LightInstance ^ Kind::Ground,
              Kind::ObjectInstance | Kind::GroupInstance | Kind::Ground);
    Kind mask = instances;
    // Only bits present on both sides survive. Camera is not among the instances, so LightInstance
    // alone remains.
    mask &= Kind::LightInstance | Kind::Camera;
    EXPECT_EQ(mask, Kind::LightInstance);
}

// Both directions are checked for each pair, so the two mappings have to be changed together.
TEST(AssetKinds, PairOnlyTheFiveAssetBackedEntityKinds) {
    const std::pair<Kind, AssetType> pairs[] = {
        {Kind::ObjectDefinition, AssetType::ObjectDefinition},
        {Kind::LightDefinition, AssetType::LightDefinition},
        {Kind::Material, AssetType::Material},
        {Kind::Mesh, AssetType::Mesh},
        {Kind::Texture, AssetType::Texture},
    };
    for (const auto& [kind, asset] : pairs) {
        SCOPED_TRACE(Archetype::typeToString(kind));
        EXPECT_EQ(assetTypeOf(kind), asset);
        EXPECT_EQ(archetypeTypeOf(asset), kind);
    }
    // The two enumerations number the same thing differently. LightDefinition is 0x10 as a kind
    // but 0x4 as an asset type, and Texture is 0x100 against 0x20, so a cast cannot replace the
    // mapping.
    EXPECT_EQ(foundation::toUnderlying(assetTypeOf(Kind::LightDefinition)), 0x4u);
    EXPECT_EQ(foundation::toUnderlying(archetypeTypeOf(AssetType::Texture)), 0x100u);

    // The last entry combines two kinds that each have an asset type and still gives None, so the
    // lookup matches whole values and does not test bits.
    for (const Kind kind : {Kind::None, Kind::Camera, Kind::Asset, Kind::ObjectDefinition | Kind::Material}) {
        EXPECT_EQ(assetTypeOf(kind), AssetType::None) << foundation::toUnderlying(kind);
    }
    // Gizmo exists under the same name in both enumerations, yet its asset type does not lead back
    // to a kind.
    for (const AssetType asset : {AssetType::None, AssetType::FileConfig, AssetType::Gizmo,
                                  AssetType::ObjectDefinition | AssetType::LightDefinition}) {
        EXPECT_EQ(archetypeTypeOf(asset), Kind::None) << foundation::toUnderlying(asset);
    }
}

TEST(MediaTypes, OnlyObjectDefinitionsMaterialsAndTexturesHaveOne) {
    // Mesh has an asset type but no media type, so the two mappings do not cover the same kinds. A
    // combination gives None here as well.
    const std::pair<Kind, MediaType> cases[] = {
        {Kind::ObjectDefinition, MediaType::Object},
        {Kind::Material, MediaType::Material},
        {Kind::Texture, MediaType::Texture},
        {Kind::Mesh, MediaType::None},
        {Kind::None, MediaType::None},
        {Kind::ObjectDefinition | Kind::Material, MediaType::None},
    };
    for (const auto& [kind, media] : cases) {
        EXPECT_EQ(mediaTypeOf(kind), media) << foundation::toUnderlying(kind);
    }
    // None is 6 and not zero, so a zero-initialised media type is not None, and neither is the 0
    // that an unknown store code reads as.
    EXPECT_EQ(foundation::toUnderlying(MediaType::None), 6);
}

// Serves both directions. In the first list the flags are the input and the names the expectation;
// in the second list it is the other way round.
struct VisibilityListCase {
    std::uint32_t flags;
    std::vector<std::string> names;
};

TEST(MaterialVisibilityLists, WriteTheSetFlagsInFixedOrderAndReadBackTheirUnion) {
    // Zero is written as "Public" because it has no bit of its own. That applies to an exact zero
    // only: 8 contains no known flag either, but gives an empty list.
    const VisibilityListCase written[] = {
        {0, {"Public"}},
        {1, {"OnlyPresets"}},
        {5, {"OnlyPresets", "Private"}},
        {6, {"HideTexture", "Private"}},
        {7, {"OnlyPresets", "HideTexture", "Private"}},
        // Bits that are no flag are not written, so they do not come back.
        {8, {}},
        {0x1c, {"Private"}},
    };
    for (const VisibilityListCase& row : written) {
        SCOPED_TRACE(row.flags);
        const std::vector<std::string> names =
            materialVisibilityNames(static_cast<MaterialVisibility>(row.flags));
        EXPECT_EQ(names, row.names);
        // The mask 7 keeps the three real flags 1, 2 and 4. For 0x1c, which is 0x10 + 0x8 + 0x4,
        // only "Private" is written and 4 is read back.
        EXPECT_EQ(foundation::toUnderlying(materialVisibilityFromNames(names)), row.flags & 7u);
    }

    // Names that are not recognised add nothing, a repeated name counts once, and "Public"
    // contributes no bit, so {"Private", "Private", "Public"} gives 4. Order does not matter, but
    // case does: "private" is ignored.
    const VisibilityListCase read[] = {
        {2, {"HideTexture", "Hidden"}},
        {0, {"Public"}},
        {0, {}},
        {4, {"Private", "Private", "Public"}},
        {3, {"HideTexture", "OnlyPresets"}},
        {0, {"private", "Unknown"}},
    };
    for (const VisibilityListCase& row : read) {
        // The failing list is printed because several rows expect the same flags, and the number
        // alone would not identify the row.
        EXPECT_EQ(foundation::toUnderlying(materialVisibilityFromNames(row.names)), row.flags)
            << testing::PrintToString(row.names);
    }
}

} // namespace
} // namespace quorin::dawn
