#pragma once

#include "asset/BaseAsset.h"
#include "document/AssetEnums.h"
#include "foundation/buffer/DataBuffer.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// One image: its size, its pixel format and the image itself, kept encoded (a PNG file in
// memory) and decoded again by each consumer. A texture whose file was not found keeps the path
// it stands for.
class TextureAsset final : public BaseAsset {
public:
    using Format = TextureFormat;

    // 0 by 0, RGB24, no data, no path.
    explicit TextureAsset(const AssetDescriptor& descriptor);
    TextureAsset(const TextureAsset& other);

    // A new texture entity at `level`; the image stays in the asset.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel level) override;
    // Takes the size, format and image of the texture that the entity shows (looked up through
    // the library by the entity's address); nothing when it shows none.
    void updateFrom(Document& document, entt::entity entity) override;

    [[nodiscard]] AssetInfo info() const override;
    [[nodiscard]] std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    [[nodiscard]] Format format() const noexcept { return m_format; }
    [[nodiscard]] std::uint32_t width() const noexcept { return m_width; }
    [[nodiscard]] std::uint32_t height() const noexcept { return m_height; }
    [[nodiscard]] glm::uvec2 size() const noexcept { return {m_width, m_height}; }
    // The encoded image; empty when the texture has none.
    [[nodiscard]] const foundation::DataBuffer& data() const noexcept { return m_data; }
    [[nodiscard]] const std::string& path() const noexcept { return m_path; }
    // Formats with four channels: RGBA32, ARGB32 and BGRA32.
    [[nodiscard]] bool hasAlphaChannel() const noexcept;

    void setImage(glm::uvec2 size, foundation::DataBuffer encoded, Format format);
    void setPath(const std::string& path);

    [[nodiscard]] static std::string formatToString(Format format);
    [[nodiscard]] static Format formatFromString(std::string_view name);

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    Format m_format = Format::RGB24;
    foundation::DataBuffer m_data;
    std::string m_path;
};

} // namespace quorin::dawn
