/*
 * Holds the lowest layer of the project's binary format: small write and read pairs from which
 * larger ones are built, such as a link from an identifier and a colour channel from a vector and
 * a texture reference. Data goes straight between the archive and the caller's object, and the
 * only state shared between calls is the archive's position. Each reader must therefore take just
 * the bytes its writer put out, even when it drops the value. Version words are nested, so every
 * versioned part decides for itself whether its fields are read.
 */
#include "io/snapshot/ValueEncodings.h"

#include "document/components/MaterialComponents.h"
#include "io/Thumbnail.h"

#include <string>
#include <utility>

namespace quorin::dawn {
namespace {

// The fewest bytes one element of each kind of list takes, by which counts are checked.
constexpr std::uint64_t kStringBytes = 8;
// Used for bare identifiers, which have no version word.
constexpr std::uint64_t kEntityIdBytes = 4;
// The version word and the identifier, 4 + 4 bytes.
constexpr std::uint64_t kEntityLinkBytes = 8;
// An entry without coordinates still has its key and its count, 4 + 8 bytes.
constexpr std::uint64_t kUvEntryBytes = 12;
// Two 32-bit floats.
constexpr std::uint64_t kUvPairBytes = 8;

// The alternatives of an option value, by index.
constexpr std::int32_t kIntIndex = 0;
// These follow the order of the variant's alternatives, since the writer stores index();
// reordering the variant changes the format.
constexpr std::int32_t kFloatIndex = 1;
constexpr std::int32_t kStringIndex = 2;

// The count is compared with the room left before any caller sizes a container by it, so a damaged
// count is met before memory is asked for. For example, a count of 1000 bare identifiers calls for
// 4000 bytes.
std::uint64_t readCount(InputArchive& in, std::uint64_t elementBytes) {
    const auto count = in.read<std::uint64_t>();
    in.requireRoom(count, elementBytes);
    return count;
}

} // namespace

void writeVersion(OutputArchive& out) {
    out.write(kValueVersion);
}

bool readVersion(InputArchive& in) {
    // The start value differs from 1, so only a word really taken from the archive can pass as the
    // current version.
    std::uint32_t version = 0xFFFFFFFF;
    in.read(version);
    if (version == kValueVersion) {
        return true;
    }
    if (in.versions() == InputArchive::Versions::Strict) {
        throw cereal::Exception("Unsupported version " + std::to_string(version) + " of a value");
    }
    // The word is consumed and nothing after it. The caller has to leave out its own fields, and
    // whatever it reads next begins at the following byte.
    return false;
}

void writeString(OutputArchive& out, std::string_view text) {
    out.write(static_cast<std::uint64_t>(text.size()));
    out.writeBytes(text.data(), text.size());
}

void readString(InputArchive& in, std::string& text) {
    // The count is in bytes, not characters, so the element size is 1. A count of zero gives an
    // empty string.
    const std::uint64_t size = readCount(in, 1);
    text.resize(static_cast<std::size_t>(size));
    in.readBytes(text.data(), text.size());
}

void writeStringList(OutputArchive& out, std::span<const std::string> texts) {
    out.write(static_cast<std::uint64_t>(texts.size()));
    for (const std::string& text : texts) {
        writeString(out, text);
    }
}

void readStringList(InputArchive& in, std::vector<std::string>& texts) {
    // Even an empty string takes the 8 bytes of its count, so a list of 3 needs at least 24 bytes
    // to be accepted.
    texts.resize(static_cast<std::size_t>(readCount(in, kStringBytes)));
    for (std::string& text : texts) {
        readString(in, text);
    }
}

// On this platform the file-system interface is narrow and UTF-8 by convention: the native text
// is written as it is, so every path reads back as the same path.
void writePath(OutputArchive& out, const std::filesystem::path& path) {
    writeString(out, path.native());
}

void readPath(InputArchive& in, std::filesystem::path& path) {
    std::string text;
    readString(in, text);
    path = std::filesystem::path(std::move(text));
}

void writeUriText(OutputArchive& out, const Uri& uri) {
    writeString(out, uri.toString());
}

void readUriText(InputArchive& in, Uri& uri) {
    std::string text;
    readString(in, text);
    // The text has already been consumed here, so an address that does not parse costs only the
    // value and the archive stays in step.
    if (std::optional<Uri> parsed = Uri::parse(text)) {
        uri = std::move(*parsed);
    }
}

void writeVec2(OutputArchive& out, const glm::vec2& value) {
    // Components are written one by one, so the layout does not depend on how the vector lies in
    // memory.
    out.write(value.x);
    out.write(value.y);
}

void readVec2(InputArchive& in, glm::vec2& value) {
    in.read(value.x);
    in.read(value.y);
}

void writeVec3(OutputArchive& out, const glm::vec3& value) {
    out.write(value.x);
    out.write(value.y);
    out.write(value.z);
}

void readVec3(InputArchive& in, glm::vec3& value) {
    in.read(value.x);
    in.read(value.y);
    in.read(value.z);
}

void writeVersionedDouble(OutputArchive& out, double value) {
    writeVersion(out);
    out.write(value);
}

void readVersionedDouble(InputArchive& in, double& value) {
    if (readVersion(in)) {
        in.read(value);
    }
}

void writeVersionedVec3(OutputArchive& out, const glm::vec3& value) {
    writeVersion(out);
    writeVec3(out, value);
}

void readVersionedVec3(InputArchive& in, glm::vec3& value) {
    if (readVersion(in)) {
        readVec3(in, value);
    }
}

void writeEntityId(OutputArchive& out, entt::entity entity) {
    out.write(entt::to_integral(entity));
}

void readEntityId(InputArchive& in, entt::entity& entity) {
    // The stored number is taken as it is, version bits included, with no mapping to new entities.
    // It has a meaning only in a registry whose entities carry the same identifiers.
    entity = entt::entity{in.read<std::uint32_t>()};
}

void writeEntityLink(OutputArchive& out, entt::entity entity) {
    writeVersion(out);
    writeEntityId(out, entity);
}

void readEntityLink(InputArchive& in, entt::entity& entity) {
    if (readVersion(in)) {
        readEntityId(in, entity);
    }
}

void writeTextureReference(OutputArchive& out, const Reference& reference) {
    writeVersion(out);
    // The link brings its own version word, so two words precede the identifier: 4 + 4 + 4 = 12
    // bytes.
    writeEntityLink(out, reference.entity);
}

void readTextureReference(InputArchive& in, Reference& reference) {
    if (readVersion(in)) {
        readEntityLink(in, reference.entity);
    }
}

void writeColorChannel(OutputArchive& out, const ColorChannel<Reference>& channel) {
    writeVersion(out);
    // The parts add up to 4 for the word, 16 for the colour and 12 for the texture, 32 bytes in
    // all.
    writeVersionedVec3(out, channel.color);
    writeTextureReference(out, channel.texture);
}

void readColorChannel(InputArchive& in, ColorChannel<Reference>& channel) {
    if (!readVersion(in)) {
        return;
    }
    // Colour and texture check their own words, so in a lenient archive one can keep its old value
    // while the other is read.
    readVersionedVec3(in, channel.color);
    readTextureReference(in, channel.texture);
}

void writeScalarChannel(OutputArchive& out, const ScalarChannel<Reference>& channel) {
    writeVersion(out);
    // The parts add up to 4 for the word, 12 for the value and 12 for the texture, 28 bytes in
    // all.
    writeVersionedDouble(out, channel.value);
    writeTextureReference(out, channel.texture);
}

void readScalarChannel(InputArchive& in, ScalarChannel<Reference>& channel) {
    if (!readVersion(in)) {
        return;
    }
    readVersionedDouble(in, channel.value);
    readTextureReference(in, channel.texture);
}

void writeVisibilityList(OutputArchive& out, MaterialVisibility flags) {
    writeStringList(out, materialVisibilityNames(flags));
}

void readVisibilityList(InputArchive& in, MaterialVisibility& flags) {
    std::vector<std::string> names;
    readStringList(in, names);
    // The flags are replaced, not merged with those the target held.
    flags = materialVisibilityFromNames(names);
}

void writeEntityList(OutputArchive& out, std::span<const entt::entity> entities) {
    out.write(static_cast<std::uint64_t>(entities.size()));
    for (const entt::entity entity : entities) {
        writeEntityId(out, entity);
    }
}

void readEntityList(InputArchive& in, std::vector<entt::entity>& entities) {
    // No fill value is needed: bare identifiers have no version word, so the loop overwrites every
    // slot.
    entities.resize(static_cast<std::size_t>(readCount(in, kEntityIdBytes)));
    for (entt::entity& entity : entities) {
        readEntityId(in, entity);
    }
}

void writeEntityLinkList(OutputArchive& out, std::span<const entt::entity> entities) {
    out.write(static_cast<std::uint64_t>(entities.size()));
    for (const entt::entity entity : entities) {
        writeEntityLink(out, entity);
    }
}

void readEntityLinkList(InputArchive& in, std::vector<entt::entity>& entities) {
    // Slots added here start as null because a lenient archive may skip a link and leave its slot
    // untouched. Without the fill such a slot would hold identifier 0, which can belong to a real
    // entity.
    entities.resize(static_cast<std::size_t>(readCount(in, kEntityLinkBytes)), entt::null);
    for (entt::entity& entity : entities) {
        readEntityLink(in, entity);
    }
}

void writeEnumName(OutputArchive& out, std::string_view name) {
    writeString(out, name);
}

std::string readEnumName(InputArchive& in) {
    std::string name;
    readString(in, name);
    return name;
}

void writeTransform(OutputArchive& out, const Transform& transform) {
    writeVersion(out);
    writeVec3(out, transform.position());
    writeVec3(out, transform.rotation());
    writeVec3(out, transform.scale());
}

void readTransform(InputArchive& in, Transform& transform) {
    if (!readVersion(in)) {
        return;
    }
    // The three vectors are read in full before the transform is touched, so an exception during a
    // read does not leave it half changed.
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    readVec3(in, position);
    readVec3(in, rotation);
    readVec3(in, scale);
    transform.setPosition(position);
    transform.setRotation(rotation);
    transform.setScale(scale);
    // The record holds local values only, and nullptr stands for no parent. A transform that has a
    // parent needs another update with that parent for its derived values.
    transform.updateMatrix(nullptr);
}

void writeBoundingBox(OutputArchive& out, const BoundingBox3& box) {
    writeVersion(out);
    writeVec3(out, box.min);
    writeVec3(out, box.max);
}

void readBoundingBox(InputArchive& in, BoundingBox3& box) {
    if (readVersion(in)) {
        readVec3(in, box.min);
        readVec3(in, box.max);
    }
}

void writeTextureSettings(OutputArchive& out, const TextureSettingsComponent& settings) {
    writeVersion(out);
    writeVec2(out, settings.offset);
    writeVec3(out, settings.rotation);
    writeVec2(out, settings.scale);
    // Each flag takes one byte, which gives 4 + 8 + 12 + 8 + 1 + 1 = 34 bytes.
    out.writeBool(settings.wrap.x);
    out.writeBool(settings.wrap.y);
}

void readTextureSettings(InputArchive& in, TextureSettingsComponent& settings) {
    if (!readVersion(in)) {
        return;
    }
    readVec2(in, settings.offset);
    readVec3(in, settings.rotation);
    readVec2(in, settings.scale);
    settings.wrap.x = in.readBool();
    settings.wrap.y = in.readBool();
}

// The fields are signed in memory and stored as their 32-bit patterns.
void writeDateTime(OutputArchive& out, const Date& date, const Time& time) {
    writeVersion(out);
    // The first word is for the pair, this one for the date, and the time has its own below: three
    // words and six fields of 4 bytes make 36.
    writeVersion(out);
    out.write(static_cast<std::uint32_t>(date.day));
    out.write(static_cast<std::uint32_t>(date.month));
    out.write(static_cast<std::uint32_t>(date.year));
    writeVersion(out);
    out.write(static_cast<std::uint32_t>(time.hour));
    out.write(static_cast<std::uint32_t>(time.minute));
    out.write(static_cast<std::uint32_t>(time.second));
}

void readDateTime(InputArchive& in, Date& date, Time& time) {
    if (!readVersion(in)) {
        return;
    }
    // Date and time are guarded apart. If a lenient archive skips the date, the time's word is
    // read from right after the date's word.
    if (readVersion(in)) {
        // The cast back restores the sign: -1 is stored as 0xFFFFFFFF and comes back as -1.
        date.day = static_cast<std::int32_t>(in.read<std::uint32_t>());
        date.month = static_cast<std::int32_t>(in.read<std::uint32_t>());
        date.year = static_cast<std::int32_t>(in.read<std::uint32_t>());
    }
    if (readVersion(in)) {
        time.hour = static_cast<std::int32_t>(in.read<std::uint32_t>());
        time.minute = static_cast<std::int32_t>(in.read<std::uint32_t>());
        time.second = static_cast<std::int32_t>(in.read<std::uint32_t>());
    }
}

void writeUvMap(OutputArchive& out, const UvMap& map) {
    out.write(static_cast<std::uint64_t>(map.size()));
    // The order of an unordered map is not fixed by its content, so equal maps may give different
    // bytes. An entry with 3 pairs takes 4 + 8 + 3 * 8 = 36 bytes.
    for (const auto& [key, coordinates] : map) {
        out.write(key);
        out.write(static_cast<std::uint64_t>(coordinates.size()));
        for (const glm::vec2& uv : coordinates) {
            writeVec2(out, uv);
        }
    }
}

void readUvMap(InputArchive& in, UvMap& map) {
    map.clear();
    const std::uint64_t count = readCount(in, kUvEntryBytes);
    for (std::uint64_t entry = 0; entry < count; ++entry) {
        const auto key = in.read<std::uint32_t>();
        // Each inner count is checked against the room left on its own, as the outer check allowed
        // only for entries without coordinates.
        std::vector<glm::vec2> coordinates(static_cast<std::size_t>(readCount(in, kUvPairBytes)));
        for (glm::vec2& uv : coordinates) {
            readVec2(in, uv);
        }
        // An entry with a repeated key is still read to its end, which keeps the archive in step,
        // and is then dropped.
        map.try_emplace(key, std::move(coordinates));
    }
}

void writeTagByte(OutputArchive& out) {
    out.write(std::uint8_t{0});
}

void readTagByte(InputArchive& in) {
    // The byte must be consumed although its value does not matter, or the next read would start
    // one byte early.
    static_cast<void>(in.read<std::uint8_t>());
}

void writeThumbnailBlob(OutputArchive& out, const ThumbnailImpl& thumbnail) {
    writeVersion(out);
    out.write(thumbnail.width());
    out.write(thumbnail.height());
    out.write(static_cast<std::uint64_t>(thumbnail.pixels().size()));
    out.writeBytes(thumbnail.pixels().data(), thumbnail.pixels().size() * sizeof(Rgba));
}

void readThumbnailBlob(InputArchive& in, ThumbnailImpl& thumbnail) {
    if (!readVersion(in)) {
        return;
    }
    const auto width = in.read<std::uint32_t>();
    const auto height = in.read<std::uint32_t>();
    const auto count = in.read<std::uint64_t>();
    // The sides are checked before their product is used, which also bounds the pixel buffer
    // allocated below.
    if (width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
        throw cereal::Exception("Thumbnail of " + std::to_string(width) + " by " + std::to_string(height) +
                                " pixels is larger than thumbnails are");
    }
    // One factor is widened first, so the product is formed in 64 bits and cannot wrap. A 64 by 32
    // thumbnail must state 2048 pixels, which take 8192 bytes.
    if (count != static_cast<std::uint64_t>(width) * height) {
        throw cereal::Exception("Thumbnail of " + std::to_string(width) + " by " + std::to_string(height) +
                                " pixels holds " + std::to_string(count) + " pixels");
    }
    in.requireRoom(count, sizeof(Rgba));
    std::vector<Rgba> pixels(static_cast<std::size_t>(count));
    in.readBytes(pixels.data(), pixels.size() * sizeof(Rgba));
    thumbnail = ThumbnailImpl(width, height, std::move(pixels));
    // The target may be a timed thumbnail passed as its base type. The value assigned above
    // carries no time, so the time is set to zero here and not left over from the earlier picture.
    if (auto* timed = dynamic_cast<TimedThumbnailImpl*>(&thumbnail)) {
        timed->setTime(0.0);
    }
}

void writeOptionValue(OutputArchive& out, const std::optional<ImporterOption::Value>& value) {
    if (!value) {
        // The flag says that the value is absent, not that it is present, so an empty option is
        // this one byte.
        out.write(std::uint8_t{1});
        return;
    }
    out.write(std::uint8_t{0});
    // The index tells the reader which type follows. The int 7 becomes the flag 0, the index 0 and
    // the number 7: 1 + 4 + 4 = 9 bytes.
    out.write(static_cast<std::int32_t>(value->index()));
    if (const int* number = std::get_if<int>(&*value)) {
        out.write(static_cast<std::int32_t>(*number));
    } else if (const float* real = std::get_if<float>(&*value)) {
        out.write(*real);
    } else {
        writeString(out, std::get<std::string>(*value));
    }
}

void readOptionValue(InputArchive& in, std::optional<ImporterOption::Value>& value) {
    // Any byte other than 0 counts as no value, and a value the target held is cleared.
    if (in.read<std::uint8_t>() != 0) {
        value.reset();
        return;
    }
    switch (in.read<std::int32_t>()) {
    case kIntIndex:
        // The alternative is named outright, so the variant's type follows the stored index and
        // not a conversion from the argument.
        value.emplace(std::in_place_type<int>, in.read<std::int32_t>());
        return;
    case kFloatIndex:
        value.emplace(std::in_place_type<float>, in.read<float>());
        return;
    case kStringIndex: {
        std::string text;
        readString(in, text);
        value.emplace(std::in_place_type<std::string>, std::move(text));
        return;
    }
    default:
        // This throws for lenient archives too: without a known alternative the length of what
        // follows is unknown, so reading could not go on in step.
        throw cereal::Exception("Invalid 'index' selector when deserializing std::variant");
    }
}

} // namespace quorin::dawn
