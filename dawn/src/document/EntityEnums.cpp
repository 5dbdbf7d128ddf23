/*
 * Converts enums to the names they are stored under, and back. Each enum has a constexpr table
 * pairing values with names and holding the value to return for an unknown name, and the
 * single-value functions only forward to it. Material visibility is a set of bits, so two more
 * functions go between such a set and a list of names, one lookup per flag. Changing a string in a
 * table makes data stored under the old name read as the fallback.
 */
#include "document/EntityEnums.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

constexpr NamedValue<RenderType> kRenderTypeNames[] = {
    {RenderType::Perspective, "Perspective"},
    {RenderType::Panorama, "Panorama"},
};
constexpr NameTable<RenderType> kRenderTypeTable{kRenderTypeNames, RenderType::None};

constexpr NamedValue<HeliodonMode> kHeliodonModeNames[] = {
    {HeliodonMode::DateTime, "DateTime"},
    {HeliodonMode::Manual, "Manual"},
};
constexpr NameTable<HeliodonMode> kHeliodonModeTable{kHeliodonModeNames, HeliodonMode::None};

// "Font" is the name project files hold for the front camera.
constexpr NamedValue<AuxiliaryCamera> kAuxiliaryCameraNames[] = {
    {AuxiliaryCamera::Front, "Font"},  {AuxiliaryCamera::Back, "Back"}, {AuxiliaryCamera::Left, "Left"},
    {AuxiliaryCamera::Right, "Right"}, {AuxiliaryCamera::Top, "Top"},   {AuxiliaryCamera::Bottom, "Bottom"},
};
// Count has no row, so it is written through the third argument and comes back as Front, not as
// Count.
constexpr NameTable<AuxiliaryCamera> kAuxiliaryCameraTable{kAuxiliaryCameraNames, AuxiliaryCamera::Front,
                                                           "Count"};

constexpr NamedValue<MaterialModel> kMaterialModelNames[] = {
    {MaterialModel::Realistic, "Realistic"}, {MaterialModel::PbrMetallic, "PbrMetallic"},
    {MaterialModel::Emissive, "Emissive"},   {MaterialModel::Water, "Water"},
    {MaterialModel::Overlay, "Overlay"},
};
// The fallback 0 matches no enumerator, not even None, which is 0xffffffff. Code that tests a
// model read from a name against None does not catch an unknown name.
constexpr NameTable<MaterialModel> kMaterialModelTable{kMaterialModelNames, MaterialModel{0}};

constexpr NamedValue<MaterialVisibility> kMaterialVisibilityNames[] = {
    {MaterialVisibility::Public, "Public"},
    {MaterialVisibility::OnlyPresets, "OnlyPresets"},
    {MaterialVisibility::HideTexture, "HideTexture"},
    {MaterialVisibility::Private, "Private"},
};
constexpr NameTable<MaterialVisibility> kMaterialVisibilityTable{kMaterialVisibilityNames,
                                                                 MaterialVisibility::Public};

// The order here is the order of the stored names. Public is left out because it has no bit to
// test. A new flag needs an entry here as well as a table row, or it would be read but not
// written.
constexpr MaterialVisibility kWrittenFlags[] = {
    MaterialVisibility::OnlyPresets,
    MaterialVisibility::HideTexture,
    MaterialVisibility::Private,
};

} // namespace

std::string renderTypeToString(RenderType type) {
    return kRenderTypeTable.toString(type);
}

RenderType renderTypeFromString(std::string_view name) {
    return kRenderTypeTable.fromString(name);
}

std::string heliodonModeToString(HeliodonMode mode) {
    return kHeliodonModeTable.toString(mode);
}

HeliodonMode heliodonModeFromString(std::string_view name) {
    return kHeliodonModeTable.fromString(name);
}

std::string auxiliaryCameraToString(AuxiliaryCamera camera) {
    return kAuxiliaryCameraTable.toString(camera);
}

AuxiliaryCamera auxiliaryCameraFromString(std::string_view name) {
    return kAuxiliaryCameraTable.fromString(name);
}

std::string materialModelToString(MaterialModel model) {
    return kMaterialModelTable.toString(model);
}

MaterialModel materialModelFromString(std::string_view name) {
    return kMaterialModelTable.fromString(name);
}

std::string materialVisibilityName(MaterialVisibility flag) {
    return kMaterialVisibilityTable.toString(flag);
}

MaterialVisibility materialVisibilityFromName(std::string_view name) {
    return kMaterialVisibilityTable.fromString(name);
}

std::vector<std::string> materialVisibilityNames(MaterialVisibility flags) {
    // The loop would give an empty list for the empty set, so that case is named here. For
    // example, 5 gives "OnlyPresets" and "Private".
    if (flags == MaterialVisibility::Public) {
        return {materialVisibilityName(MaterialVisibility::Public)};
    }
    std::vector<std::string> names;
    for (const MaterialVisibility flag : kWrittenFlags) {
        if (foundation::hasAllFlags(flags, flag)) {
            names.push_back(materialVisibilityName(flag));
        }
    }
    return names;
}

MaterialVisibility materialVisibilityFromNames(std::span<const std::string> names) {
    // Starting from 0 and joining with OR makes order and repeats irrelevant: "HideTexture" and
    // "Private" give 2 | 4 = 6, and an empty span gives Public.
    MaterialVisibility flags = MaterialVisibility::Public;
    for (const std::string& name : names) {
        flags |= materialVisibilityFromName(name);
    }
    return flags;
}

} // namespace quorin::dawn
