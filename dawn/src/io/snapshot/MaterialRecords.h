#pragma once

// The snapshot records of materials: the four saved shading models (the model is the pool a
// record stands in, not a value), the public-visibility flags of their channels and of the
// material, and the texture settings of materials and textures. Fields follow the channel
// numbers of each model; the overlay model is never saved.

#include "document/components/MaterialComponents.h"
#include "io/snapshot/ValueEncodings.h"

namespace quorin::dawn {

// Version word; diffuse; transmission, reflectance, ior, glossiness; bump: 160 bytes.
void writeRecord(OutputArchive& out, const RealisticMaterialComponent<Reference>& material);
void readRecord(InputArchive& in, RealisticMaterialComponent<Reference>& material);

// Version word; albedo; roughness, metalness, ambient occlusion; bump: 132 bytes.
void writeRecord(OutputArchive& out, const PbrMetallicMaterialComponent<Reference>& material);
void readRecord(InputArchive& in, PbrMetallicMaterialComponent<Reference>& material);

// Version word; colour channel; intensity as a versioned f64: 48 bytes.
void writeRecord(OutputArchive& out, const EmissiveMaterialComponent<Reference>& material);
void readRecord(InputArchive& in, EmissiveMaterialComponent<Reference>& material);

// Version word; colour as a versioned vec3; transmittance and ior as versioned f64; bump:
// 56 bytes.
void writeRecord(OutputArchive& out, const WaterMaterialComponent<Reference>& material);
void readRecord(InputArchive& in, WaterMaterialComponent<Reference>& material);

// Version word, then one visibility list per channel, channel 0 first.
void writeRecord(OutputArchive& out, const RealisticMaterialVisibilityComponent& visibility);
void readRecord(InputArchive& in, RealisticMaterialVisibilityComponent& visibility);
void writeRecord(OutputArchive& out, const PbrMetallicMaterialVisibilityComponent& visibility);
void readRecord(InputArchive& in, PbrMetallicMaterialVisibilityComponent& visibility);
void writeRecord(OutputArchive& out, const EmissiveMaterialVisibilityComponent& visibility);
void readRecord(InputArchive& in, EmissiveMaterialVisibilityComponent& visibility);
void writeRecord(OutputArchive& out, const WaterMaterialVisibilityComponent& visibility);
void readRecord(InputArchive& in, WaterMaterialVisibilityComponent& visibility);
// Version word, then the lists of the model, the texture settings and the third section.
void writeRecord(OutputArchive& out, const MaterialVisibilityComponent& visibility);
void readRecord(InputArchive& in, MaterialVisibilityComponent& visibility);

// The texture settings: 34 bytes.
void writeRecord(OutputArchive& out, const TextureSettingsComponent& settings);
void readRecord(InputArchive& in, TextureSettingsComponent& settings);

} // namespace quorin::dawn
