#pragma once

#include "asset/AssetFactory.h"
#include "document/Uri.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace quorin::dawn {

// Makes the assets of the scheme "procedural" (kProceduralScheme), which are generated from their address alone:
// the document's ground (path "ground": its object definition, with the fragment "material" its
// material, with "mesh" its mesh), plain-coloured materials (path "material", the colour as the
// fragment's hexadecimal RRGGBB) and two grey test textures (path "texture", fragment "noise" or
// "checkerboard" with the cell sizes "h" and "w"). Nothing is read from a file.
class ProceduralAssetFactory final : public AssetFactory {
public:
    // The current time in whole seconds; the noise texture is seeded from it, so two noise
    // textures made within one second are the same picture.
    using SecondsClock = std::function<std::int64_t()>;

    static constexpr std::string_view kDefinitionFragment = "definition";
    static constexpr std::string_view kMaterialFragment = "material";
    static constexpr std::string_view kMeshFragment = "mesh";
    // The side of the generated textures, in pixels.
    static constexpr std::uint32_t kTextureSide = 256;

    // Seeds the noise from the system clock.
    ProceduralAssetFactory();
    explicit ProceduralAssetFactory(SecondsClock clock);

    // The asset the address names, or empty for an address this factory does not make: an
    // unknown path, an unknown fragment of "ground", or a checkerboard whose "h" or "w" is not a
    // whole decimal number within 32 bits. A texture of an unknown fragment is black and keeps the
    // name "n/a". Never throws for any address.
    [[nodiscard]] std::shared_ptr<BaseAsset> create(const Uri& uri) override;

private:
    SecondsClock m_clock;
};

// The address of the document's ground definition: "procedural://ground".
[[nodiscard]] Uri groundUri();

} // namespace quorin::dawn
