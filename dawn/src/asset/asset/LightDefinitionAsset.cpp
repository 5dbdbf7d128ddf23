#include "asset/asset/LightDefinitionAsset.h"

#include "io/snapshot/BinaryArchives.h"

namespace quorin::dawn {

namespace {
constexpr float kPointLightAngle = 350.0f;
}

LightDefinitionAsset::LightDefinitionAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}

void LightDefinitionAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    out.writeBool(enabled);
    out.write(color.r);
    out.write(color.g);
    out.write(color.b);
    out.write(intensity);
    out.write(angle);
    out.write(falloff);
}

void LightDefinitionAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    enabled = in.readBool();
    in.read(color.r);
    in.read(color.g);
    in.read(color.b);
    in.read(intensity);
    in.read(angle);
    in.read(falloff);
    type = angle > kPointLightAngle ? LightType::Point : LightType::Spot;
}

} // namespace quorin::dawn
