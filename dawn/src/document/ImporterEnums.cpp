/*
 * Translates importer types and option kinds to names and back. Both directions of an enum go
 * through one table, so a name and its value are kept in a single row. The type names also appear
 * in the text that describeImporter builds, so changing one changes that text.
 */
#include "document/ImporterEnums.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

// None has no row; it is passed to the table separately, as its second argument. A new importer
// type needs a row here to have a name.
constexpr NamedValue<ImporterType> kImporterTypeNames[] = {
    {ImporterType::Texture, "Texture"},
    {ImporterType::WavefrontObj, "WavefrontObj"},
    {ImporterType::SolvaneArchive, "SolvaneArchive"},
    {ImporterType::SolvaneObject, "SolvaneObject"},
    {ImporterType::SolvaneShader, "SolvaneShader"},
    {ImporterType::SketchUp, "SketchUp"},
    {ImporterType::RawData, "RawData"},
    {ImporterType::Medx, "Medx"},
};
constexpr NameTable<ImporterType> kImporterTypeTable{kImporterTypeNames, ImporterType::None};

// Rows are matched by their enum value, not by position, and their order has no bearing on the
// display order, which importerOptionsFor sets.
constexpr NamedValue<ImporterOptionKind> kOptionKindNames[] = {
    {ImporterOptionKind::Finalize, "Finalize"},
    {ImporterOptionKind::Embedded, "Embedded"},
    {ImporterOptionKind::Up, "Up"},
    {ImporterOptionKind::Scale, "Scale"},
    {ImporterOptionKind::Hierarchy, "Hierarchy"},
    {ImporterOptionKind::Views, "Views"},
};
constexpr NameTable<ImporterOptionKind> kOptionKindTable{kOptionKindNames, ImporterOptionKind::None};

} // namespace

std::string importerTypeName(ImporterType type) {
    return kImporterTypeTable.toString(type);
}

ImporterType importerTypeFromName(std::string_view name) {
    return kImporterTypeTable.fromString(name);
}

std::string importerOptionKindName(ImporterOptionKind kind) {
    return kOptionKindTable.toString(kind);
}

ImporterOptionKind importerOptionKindFromName(std::string_view name) {
    return kOptionKindTable.fromString(name);
}

} // namespace quorin::dawn
