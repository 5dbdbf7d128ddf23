/*
 * Builds the record of an imported file and supplies the default options for its type. The
 * constructor derives the type from the path through fileTypeOfPath, which tries a table of
 * extensions before it lets FreeImage look at the file, and stores the write time that isOutdated
 * compares with a fresh reading. importerOptionsFor is separate: the constructor takes its options
 * from the caller and does not fill in defaults.
 */
#include "document/ImporterDescriptor.h"

#include "foundation/system/RegularFile.h"

#include <FreeImage.h>

#include <string_view>
#include <system_error>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

using Type = ImporterDescriptor::Type;
using Kind = ImporterOption::Kind;

struct ExtensionType {
    std::string_view extension;
    Type type;
};

// Rows are compared exactly with a lower-cased extension, so a new one must be in lower case and
// include the dot. Several extensions may share a type, as .slna and .sln do.
constexpr ExtensionType kExtensionTypes[] = {
    {".obj", Type::WavefrontObj},   {".slna", Type::SolvaneArchive}, {".sln", Type::SolvaneArchive},
    {".slno", Type::SolvaneObject}, {".slns", Type::SolvaneShader},  {".skp", Type::SketchUp},
    {".medx", Type::Medx},
};

// Errors of a status query that mean "nothing is there": a missing file or folder on the way,
// or a name that no file can have.
bool meansNotFound(const std::error_code& error) {
    // A name that is too long counts as absent because no such file can exist, so a descriptor
    // with that path gets the time 0 where it would otherwise throw.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long;
}

// The file clock's count of the file's last write time, 0 when nothing is at `path`.
std::int64_t lastWriteTimeOf(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Both the status type and the error code are examined, and this must precede the general
    // error test: a missing file may set an error code too, and would throw there. A denied
    // permission is not absence and goes on to the throw.
    if (status.type() == fs::file_type::not_found || meansNotFound(error)) {
        return 0;
    }
    if (error) {
        throw fs::filesystem_error("exists", path, error);
    }
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) {
        throw fs::filesystem_error("last_write_time", path, error);
    }
    // Unit and starting point are the file clock's own, so the number is good for comparing with
    // another one from this function and not as a calendar time.
    return static_cast<std::int64_t>(time.time_since_epoch().count());
}

// Whether FreeImage knows the file as an image: by its signature, or, for formats without one,
// by its extension. The extension only counts for a file that can be read, so that a missing
// "photo.png" is not taken for an image.
bool isImageFile(const fs::path& path) {
    if (foundation::openRegularFile(path).fault != foundation::FileFault::None) {
        return false;
    }
    const std::string narrow = path.string();
    // The content is asked first, so a PNG stored as "photo.dat" is still found to be an image.
    // The 0 is a size argument that FreeImage does not use.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(narrow.c_str(), 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(narrow.c_str());
    }
    return format != FIF_UNKNOWN;
}

// For options that start without a value, which is different from a value of 0.
ImporterOption option(Kind kind, std::uint32_t order, bool visible) {
    return ImporterOption(kind, order, visible, std::nullopt);
}

ImporterOption option(Kind kind, std::uint32_t order, bool visible, ImporterOption::Value value) {
    return ImporterOption(kind, order, visible, std::move(value));
}

constexpr bool shown = true;
constexpr bool hidden = false;

} // namespace

// In the initialisers, path means the parameter, not the member. That matters because members are
// initialised in declaration order, and name and type come before the path member. Keep the
// parameter's name, or the two would read a member that is not yet constructed.
ImporterDescriptor::ImporterDescriptor(const fs::path& path, const foundation::Uid& id,
                                       const std::vector<ImporterOption>& options)
    : name(path.filename().string()), type(fileTypeOfPath(path)), id(id), state(1), path(path),
      lastWriteTime(lastWriteTimeOf(path)), options(options) {}

bool ImporterDescriptor::hasOption(ImporterOption::Kind kind) const {
    return findImporterOption(options, kind) != options.end();
}

bool ImporterDescriptor::isOutdated() const {
    // Any difference counts, not just a later time, so putting back an older copy is noticed. With
    // 500 stored, a reading of 400 or of 0 for a deleted file is outdated; 0 stored and 0 read is
    // not.
    return lastWriteTimeOf(path) != lastWriteTime;
}

ImporterDescriptor::Type fileTypeOfPath(const fs::path& path) {
    // A name in the table settles the type without touching the disk: "Chair.OBJ" gives ".obj" and
    // WavefrontObj even if no such file exists.
    const std::string extension = lowerCaseExtension(path);
    for (const ExtensionType& row : kExtensionTypes) {
        if (extension == row.extension) {
            return row.type;
        }
    }
    return isImageFile(path) ? Type::Texture : Type::None;
}

std::string lowerCaseExtension(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) {
        // Converts the letters A to Z alone, independent of the locale, and leaves other bytes as
        // they are. For "Photo.JPG", J is 74, and 74 - 65 + 97 is 106, which is j, giving ".jpg".
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::vector<ImporterOption> importerOptionsFor(ImporterDescriptor::Type type) {
    switch (type) {
    case Type::WavefrontObj:
        // The second argument is the option's place in the list, and a hidden option takes a place
        // too: here Finalize is the one shown, at 4. Keep the numbers in a list consecutive when
        // adding an option.
        return {option(Kind::Up, 1, hidden, 1), option(Kind::Scale, 2, hidden, 1.0f),
                option(Kind::Hierarchy, 3, hidden, 1), option(Kind::Finalize, 4, shown),
                option(Kind::Embedded, 5, hidden)};
    case Type::SolvaneArchive:
        return {option(Kind::Up, 1, shown, 2),        option(Kind::Scale, 2, shown, 0.01f),
                option(Kind::Hierarchy, 3, shown, 0), option(Kind::Views, 4, shown),
                option(Kind::Finalize, 5, shown),     option(Kind::Embedded, 6, shown)};
    case Type::SolvaneObject:
        // Like the archive list but without Views, so Finalize and Embedded each move up one
        // place, to 4 and 5.
        return {option(Kind::Up, 1, shown, 2), option(Kind::Scale, 2, shown, 0.01f),
                option(Kind::Hierarchy, 3, shown, 0), option(Kind::Finalize, 4, shown),
                option(Kind::Embedded, 5, shown)};
    case Type::SolvaneShader:
        return {option(Kind::Embedded, 1, shown)};
    case Type::SketchUp:
        return {option(Kind::Up, 1, hidden, 2),        option(Kind::Scale, 2, hidden, 1.0f),
                option(Kind::Hierarchy, 3, hidden, 1), option(Kind::Views, 4, shown),
                option(Kind::Finalize, 5, shown),      option(Kind::Embedded, 6, hidden)};
    // Types without a list of their own end here, among them Texture, Medx and None, so the result
    // has at least the Finalize and Embedded options.
    default:
        return {option(Kind::Finalize, 1, shown), option(Kind::Embedded, 2, hidden)};
    }
}

std::string describeImporter(const ImporterDescriptor& descriptor) {
    return "name [" + descriptor.name + "] type [" + importerTypeName(descriptor.type) + "] uid [" +
           descriptor.id.toString() + "] path [" + descriptor.path.string() + "]";
}

} // namespace quorin::dawn
