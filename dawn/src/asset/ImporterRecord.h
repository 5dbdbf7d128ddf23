#pragma once

#include "document/ImporterDescriptor.h"
#include "document/ImporterOption.h"

#include <cstdint>
#include <memory>

namespace quorin::dawn {

class AssetImporter;
class AssetLibrary;
class InputArchive;
class OutputArchive;
class Storage;

// The stored forms of an import's settings, as the importer chunks of a project hold them. A
// record whose version word is not 1 is not read and leaves its target as it was.

// What a descriptor holds before a stored one is read into it: name and path "n/a", no type, the
// nil identifier, active, no write time and no options.
[[nodiscard]] ImporterDescriptor defaultImporterDescriptor();

// Version word, name, type name, identifier text, state byte, path, write time, then the option
// list (version word, count, records).
void saveImporterDescriptor(const ImporterDescriptor& descriptor, OutputArchive& out);
void loadImporterDescriptor(ImporterDescriptor& descriptor, InputArchive& in);

// Version word, kind name, order, shown byte, then the value: the byte 1 when there is none, else
// the byte 0, the alternative's index (i32) and the alternative (i32, f32 or string). An index
// outside the alternatives throws cereal::Exception.
void saveImporterOption(const ImporterOption& option, OutputArchive& out);
void loadImporterOption(ImporterOption& option, InputArchive& in);

// Reads an importer record written by a chunk of `version` and makes its importer for `library`.
// An embedded import gets its assets from their chunks in `storage` and is complete; any other
// import keeps its steps queued, to run again from its file. Null for a chunk version other than
// 1 and for a descriptor whose type no importer reads. Throws cereal::Exception on damaged data.
[[nodiscard]] std::shared_ptr<AssetImporter> loadImporter(const Storage& storage, InputArchive& in,
                                                          std::uint32_t version, AssetLibrary* library);

} // namespace quorin::dawn
