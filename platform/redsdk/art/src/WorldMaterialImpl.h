/*
 * Declares the store behind one material slot: a kind, a texture matrix, a base colour and an
 * array with one entry per material channel. The getters hand back what the setters stored, and
 * the two channel predicates decide which parts of an entry may be used.
 */
#pragma once

#include "ART/IMaterial.h"
#include "KitAccess.h"

#include <array>

namespace ART::detail {

// The values of one material slot of a geometry; the geometry turns them into the kit material
// that draws the slot.
class WorldMaterialImpl final : public IMaterial {
public:
    [[nodiscard]] unsigned int GetClassID() const override { return CID_Material; }

    RED_RC SetKind(MATERIAL_KIND kind) override;
    [[nodiscard]] MATERIAL_KIND GetKind() const override { return m_kind; }
    RED_RC SetTextureMatrix(const RED::Matrix& matrix) override;
    [[nodiscard]] const RED::Matrix& GetTextureMatrix() const override { return m_textureMatrix; }
    RED_RC SetColor(const RED::Color& color) override;
    [[nodiscard]] const RED::Color& GetColor() const override { return m_color; }
    RED_RC SetValue(MATERIAL_CHANNEL channel, double value) override;
    [[nodiscard]] double GetValue(MATERIAL_CHANNEL channel) const override;
    RED_RC SetTexture(MATERIAL_CHANNEL channel, RED::ObjectRef image) override;
    [[nodiscard]] RED::Object* GetTexture(MATERIAL_CHANNEL channel) const override;
    RED_RC SetTextureWrap(MATERIAL_CHANNEL channel, bool repeatU, bool repeatV) override;
    RED_RC GetTextureWrap(MATERIAL_CHANNEL channel, bool& repeatU, bool& repeatV) const override;

private:
    // Every channel has the same entry, though some use just a part: MC_TRANSMITTANCE and
    // MC_EMISSIVE_INTENSITY take no texture, and MC_COLOR never uses value.
    struct Channel {
        double value = 0.0;
        Handle<RED::Object> texture;
        bool repeatU = true;
        bool repeatV = true;
    };
    [[nodiscard]] static bool hasValue(MATERIAL_CHANNEL channel);
    [[nodiscard]] static bool hasTexture(MATERIAL_CHANNEL channel);

    MATERIAL_KIND m_kind = MK_REALISTIC;
    RED::Matrix m_textureMatrix;
    // The one-argument constructor gives an opaque grey, 0.6 in R, G and B with alpha 1.
    RED::Color m_color{0.6};
    std::array<Channel, MC_SIZE> m_channels = initialChannels();

    static std::array<Channel, MC_SIZE> initialChannels();
};

} // namespace ART::detail
