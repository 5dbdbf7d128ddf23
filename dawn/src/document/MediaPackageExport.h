#pragma once

// Writing one asset of a document, with every asset it depends on, into a media package: a
// chunk store whose tables "asset_content", "medx_cover" and "asset_info" hold each written
// asset's content, thumbnail and description under one new identifier, and whose table
// "medx_info" holds the package's own record under the root's identifier. The media-package
// importer reads such a file back.

#include "document/Uri.h"

#include "entt/entt.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

class Document;
class SqlStorage;

// Creates those of the tables "id", "asset_content", "medx_cover", "medx_info" and "asset_info"
// that the store lacks, in this order; existing tables keep their chunks.
void ensurePackageTables(SqlStorage& storage);

// The full texts of the addresses, in their order.
[[nodiscard]] std::vector<std::string> uriTexts(std::vector<Uri> uris);

// Writes the package of `root` (a material that is not an overlay, a texture or an object
// definition) into the file at `path`, replacing what a package there held. Nothing happens for
// a root that cannot be exported. Throws std::invalid_argument, touching nothing, when `path`
// is the document's own project file; the store's exceptions pass through, and the JSON
// writer's type error for a name or metadata text that is not UTF-8.
void exportMediaPackage(Document& document, entt::entity root, const std::filesystem::path& path);

} // namespace quorin::dawn
