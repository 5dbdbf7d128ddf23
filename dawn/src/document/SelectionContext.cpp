/*
 * Translates selection contexts to their stored names and back through one table, so both
 * directions agree.
 */
#include "document/SelectionContext.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

// The selection manager saves these names with the project, so changing one makes selections
// stored under the old name load as None.
constexpr NamedValue<SelectionContext> kContextNames[] = {
    {SelectionContext::AssetManager, "AssetManager"},
    {SelectionContext::VisibilityConfig, "VisibilityConfig"},
    {SelectionContext::SceneGraph, "SceneGraph"},
    {SelectionContext::View, "View"},
    {SelectionContext::Camera, "Camera"},
    {SelectionContext::Environment, "Environment"},
};

constexpr NameTable<SelectionContext> kContextTable{kContextNames, SelectionContext::None};

} // namespace

std::string selectionContextToString(SelectionContext context) {
    return kContextTable.toString(context);
}

SelectionContext selectionContextFromString(std::string_view name) {
    return kContextTable.fromString(name);
}

} // namespace quorin::dawn
