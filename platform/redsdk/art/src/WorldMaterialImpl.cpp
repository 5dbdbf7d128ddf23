/*
 * Stores the settings of a material slot and checks them on the way in; no kit material is touched
 * here. Calls that take a channel first ask hasValue() or hasTexture() whether it carries that
 * kind of data, and index the channel array after that. A refused setter returns before it writes,
 * so the previous setting survives.
 */
#include "WorldMaterialImpl.h"

#include "RED/IImage.h"
#include "core/FrameGate.h"

#include <cmath>
#include <string>

namespace ART::detail {

// Channels not named here start with value 0.0, no texture and repeat on in both directions.
std::array<WorldMaterialImpl::Channel, MC_SIZE> WorldMaterialImpl::initialChannels() {
    std::array<Channel, MC_SIZE> channels{};
    channels[MC_IOR].value = 1.0;
    channels[MC_ROUGHNESS].value = 1.0;
    channels[MC_EMISSIVE_INTENSITY].value = 1.0;
    return channels;
}

bool WorldMaterialImpl::hasValue(MATERIAL_CHANNEL channel) {
    // Relies on the order of the enumerators: value channels lie strictly between MC_COLOR and
    // MC_BUMP. The colour itself goes through SetColor.
    return channel > MC_COLOR && channel < MC_BUMP;
}

bool WorldMaterialImpl::hasTexture(MATERIAL_CHANNEL channel) {
    return channel >= MC_COLOR && channel < MC_SIZE && channel != MC_TRANSMITTANCE &&
           channel != MC_EMISSIVE_INTENSITY;
}

RED_RC WorldMaterialImpl::SetKind(MATERIAL_KIND kind) {
    RED_KIT_ENTRY();
    // Two comparisons are enough only while the kinds stay consecutive, with MK_REALISTIC first
    // and MK_WATER last.
    if (kind < MK_REALISTIC || kind > MK_WATER) {
        return fail(RED_BAD_PARAM, "ART::IMaterial::SetKind: unknown kind " + std::to_string(int(kind)));
    }
    m_kind = kind;
    return RED_OK;
}

RED_RC WorldMaterialImpl::SetTextureMatrix(const RED::Matrix& matrix) {
    RED_KIT_ENTRY();
    m_textureMatrix = matrix;
    return RED_OK;
}

RED_RC WorldMaterialImpl::SetColor(const RED::Color& color) {
    RED_KIT_ENTRY();
    m_color = color;
    return RED_OK;
}

RED_RC WorldMaterialImpl::SetValue(MATERIAL_CHANNEL channel, double value) {
    RED_KIT_ENTRY();
    if (!hasValue(channel)) {
        return fail(RED_BAD_PARAM, "ART::IMaterial::SetValue: the channel holds no value");
    }
    // Infinities are refused here as well as NaN.
    if (!std::isfinite(value)) {
        return fail(RED_BAD_PARAM, "ART::IMaterial::SetValue: the value is not a number");
    }
    m_channels[channel].value = value;
    return RED_OK;
}

double WorldMaterialImpl::GetValue(MATERIAL_CHANNEL channel) const {
    RED_KIT_ENTRY();
    // The 0.0 for a channel without a value looks the same as a stored 0.0.
    return hasValue(channel) ? m_channels[channel].value : 0.0;
}

RED_RC WorldMaterialImpl::SetTexture(MATERIAL_CHANNEL channel, RED::ObjectRef image) {
    RED_KIT_ENTRY();
    if (!hasTexture(channel)) {
        return fail(RED_BAD_PARAM, "ART::IMaterial::SetTexture: the channel holds no texture");
    }
    RED::Object* raw = image.get();
    // The order matters: null skips the checks and clears the texture, and isLive() must pass
    // before As() is called on the object.
    if (raw && (!isLive(raw) || !raw->As<RED::IImage2D>())) {
        return fail(RED_INVALID_OBJECT, "ART::IMaterial::SetTexture: not a live 2D image");
    }
    m_channels[channel].texture = Handle<RED::Object>(raw);
    return RED_OK;
}

RED::Object* WorldMaterialImpl::GetTexture(MATERIAL_CHANNEL channel) const {
    RED_KIT_ENTRY();
    return hasTexture(channel) ? m_channels[channel].texture.get() : nullptr;
}

RED_RC WorldMaterialImpl::SetTextureWrap(MATERIAL_CHANNEL channel, bool repeatU, bool repeatV) {
    RED_KIT_ENTRY();
    if (!hasTexture(channel)) {
        return fail(RED_BAD_PARAM, "ART::IMaterial::SetTextureWrap: the channel holds no texture");
    }
    m_channels[channel].repeatU = repeatU;
    m_channels[channel].repeatV = repeatV;
    return RED_OK;
}

RED_RC WorldMaterialImpl::GetTextureWrap(MATERIAL_CHANNEL channel, bool& repeatU, bool& repeatV) const {
    RED_KIT_ENTRY();
    if (!hasTexture(channel)) {
        // The outputs are filled on failure too, with the same repeat defaults as a new channel,
        // so the caller never reads unset flags.
        repeatU = repeatV = true;
        return fail(RED_BAD_PARAM, "ART::IMaterial::GetTextureWrap: the channel holds no texture");
    }
    repeatU = m_channels[channel].repeatU;
    repeatV = m_channels[channel].repeatV;
    return RED_OK;
}

} // namespace ART::detail
