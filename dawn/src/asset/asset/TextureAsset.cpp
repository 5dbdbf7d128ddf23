/*
 * Carries an encoded image between the asset, the document's texture entities and the archive,
 * without decoding it here. createEntity() makes an entity from the asset; updateFrom() goes the
 * other way and ends in setImage(), which replaces size, bytes and format together. save() and
 * load() share one field order and handle version 1 alone, so a change to one needs the same
 * change in the other. The path is neither saved nor loaded.
 */
#include "asset/asset/TextureAsset.h"

#include "asset/AssetEncodings.h"
#include "document/CreateDestroy.h"
#include "document/Texture.h"

#include <utility>

namespace quorin::dawn {
namespace {

// The format's name in an asset's information, or null for a value without one.
const char* infoName(TextureFormat format) {
    switch (format) {
    case TextureFormat::R8:
        return "grayscale";
    case TextureFormat::RGB24:
        return "RGB";
    case TextureFormat::BGR24:
        return "BGR";
    case TextureFormat::RGBA32:
        return "RGBA";
    case TextureFormat::ARGB32:
        return "ARGB";
    case TextureFormat::BGRA32:
        return "BGRA";
    }
    return nullptr;
}

} // namespace

TextureAsset::TextureAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}

// The members are copied by hand, so a new member must be added here too or copies will hold its
// default.
TextureAsset::TextureAsset(const TextureAsset& other)
    : BaseAsset(other), m_width(other.m_width), m_height(other.m_height), m_format(other.m_format),
      m_data(other.m_data), m_path(other.m_path) {}

entt::entity TextureAsset::createEntity(Document& document, ArchetypeLevel level) {
    const entt::entity entity = addTexture(document, level);
    // A null entity is returned as it is, without populate(), so the caller has to check for it.
    if (entity != entt::null) {
        populate(document, entity);
    }
    return entity;
}

void TextureAsset::updateFrom(Document& document, entt::entity entity) {
    const auto image = textureData(document, entity);
    if (!image) {
        return;
    }
    // Copied before anything is replaced: the image may be this asset's own.
    foundation::DataBuffer encoded = *image;
    setImage(textureSize(document, entity), std::move(encoded), textureFormat(document, entity));
}

AssetInfo TextureAsset::info() const {
    AssetInfo facts{{"size_x", std::to_string(m_width)}, {"size_y", std::to_string(m_height)}};
    if (const char* name = infoName(m_format)) {
        facts.emplace("format", name);
    }
    return facts;
}

void TextureAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    out.write(m_width);
    out.write(m_height);
    writeEnumName(out, formatToString(m_format));
    // The byte count goes out before the bytes, as 64 bits, so that load() can size its buffer
    // first.
    out.write(static_cast<std::uint64_t>(m_data.size()));
    out.writeBytes(m_data.data(), m_data.size());
}

void TextureAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    in.read(m_width);
    in.read(m_height);
    m_format = formatFromString(readEnumName(in));
    const std::uint64_t size = readCount(in, 1);
    m_data.resize(static_cast<std::size_t>(size));
    in.readBytes(m_data.data(), m_data.size());
}

bool TextureAsset::hasAlphaChannel() const noexcept {
    return m_format == Format::RGBA32 || m_format == Format::ARGB32 || m_format == Format::BGRA32;
}

// Size and format are stored as given, not checked against the encoded bytes: the caller must pass
// three values that belong together.
void TextureAsset::setImage(glm::uvec2 size, foundation::DataBuffer encoded, Format format) {
    m_width = size.x;
    m_height = size.y;
    m_data = std::move(encoded);
    m_format = format;
}

void TextureAsset::setPath(const std::string& path) {
    m_path = path;
}

std::string TextureAsset::formatToString(Format format) {
    return textureFormatToString(format);
}

TextureAsset::Format TextureAsset::formatFromString(std::string_view name) {
    return textureFormatFromString(name);
}

} // namespace quorin::dawn
