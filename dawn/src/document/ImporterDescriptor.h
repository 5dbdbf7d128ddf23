#pragma once

#include "document/ImporterEnums.h"
#include "document/ImporterOption.h"
#include "foundation/id/Uid.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

// One import of a file into the asset library: the file, the kind of importer that reads it, the
// import's identity and its settings. The asset library keeps one per import and saves it with
// the project; the file's write time at import tells later whether the file has changed since.
struct ImporterDescriptor {
    using Type = ImporterType;

    // An empty descriptor, to be filled by loading a stored one.
    ImporterDescriptor() = default;

    // The descriptor of the file at `path`: its name and type follow from the path, its last
    // write time is read now (0 when there is no file), and its state is 1. Throws
    // std::filesystem::filesystem_error when the file's status or time cannot be read for any
    // reason other than the file not being there.
    ImporterDescriptor(const std::filesystem::path& path, const foundation::Uid& id,
                       const std::vector<ImporterOption>& options);

    // Whether `options` holds an option of `kind`, whatever its value.
    [[nodiscard]] bool hasOption(ImporterOption::Kind kind) const;

    // Whether the file's last write time now differs from the one at import; a file deleted since
    // is outdated, a file missing then and now is not. Throws as the constructor does.
    [[nodiscard]] bool isOutdated() const;

    // The file name of `path`.
    std::string name;
    Type type = Type::None;
    foundation::Uid id;
    // 1 for a descriptor built from a path; saved and loaded with it, read by the importers.
    std::uint8_t state = 0;
    std::filesystem::path path;
    // The file clock's count of the file's last write time at import; 0 when it did not exist.
    std::int64_t lastWriteTime = 0;
    std::vector<ImporterOption> options;
};

// The type of importer for a path: from its lower-cased extension, else Texture when FreeImage
// identifies the file as an image, else None. Only the last test reads the file; a file that
// cannot be read is None.
[[nodiscard]] ImporterDescriptor::Type fileTypeOfPath(const std::filesystem::path& path);

// The path's extension ("." and what follows the last dot of the file name; none for a name that
// only begins with a dot), lower-cased.
[[nodiscard]] std::string lowerCaseExtension(const std::filesystem::path& path);

// A new list of the default options of a file type, in display order.
[[nodiscard]] std::vector<ImporterOption> importerOptionsFor(ImporterDescriptor::Type type);

// The one-line description used in journal messages:
// "name [<name>] type [<type name>] uid [<id>] path [<path>]".
[[nodiscard]] std::string describeImporter(const ImporterDescriptor& descriptor);

} // namespace quorin::dawn
