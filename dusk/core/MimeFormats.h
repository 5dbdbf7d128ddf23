#pragma once

// The drag-and-drop formats of the program's drag sources and drop targets. Each carries one
// text packed by toMimeData (dusk/viewport/MimePayload.h).

namespace quorin::dusk::mime {

// A document entity, as unsigned decimal text: the project's asset list and resource tree.
inline constexpr char kAssetManager[] = "application/x-assetmanager";
// A library asset's Uri text: the asset library tree.
inline constexpr char kAssetLibrary[] = "application/x-assetlibrary";
// A media-store item's UUID text: the media store list.
inline constexpr char kMediaManager[] = "application/x-mediamanager";
// A document entity, as unsigned decimal text; only the viewport's drag-enter test reads it.
inline constexpr char kResourceManager[] = "application/x-resourcemanager";
// A scene-graph entity, as unsigned decimal text: the scene-graph tree's own moves.
inline constexpr char kSceneGraph[] = "application/x-scenegraph";

} // namespace quorin::dusk::mime
