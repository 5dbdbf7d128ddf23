/*
 * Turns material components into snapshot bytes and back. The write and read overloads of a type
 * name the same fields in the same order, because the data has no type tags: a reader that took
 * two scalar channels the other way round would swap their values without any error. The encoding
 * of single values is left to the shared value helpers, and the visibility records go through two
 * templates that take the flag lists as arguments.
 */
#include "io/snapshot/MaterialRecords.h"

namespace quorin::dawn {
namespace {

// The flag sets of a visibility component, in channel order.
template <typename... Flags> void writeVisibilities(OutputArchive& out, const Flags&... flags) {
    // One version word covers the whole record. The comma fold after it runs left to right, so the
    // order of the arguments at the call is the order in the data: for an emissive material the
    // version, the colour list, then the intensity list.
    writeVersion(out);
    (writeVisibilityList(out, flags), ...);
}

// Callers must pass the lists in the order the matching writer uses. When the version is not
// accepted the fold does not run, and the lists keep what they held.
template <typename... Flags> void readVisibilities(InputArchive& in, Flags&... flags) {
    if (readVersion(in)) {
        (readVisibilityList(in, flags), ...);
    }
}

} // namespace

// With a four-byte version word the 160 bytes are 4 + 32 for the colour channel + 4 x 28 for the
// scalar channels + 12 for the bump reference.
void writeRecord(OutputArchive& out, const RealisticMaterialComponent<Reference>& material) {
    writeVersion(out);
    writeColorChannel(out, material.diffuse);
    writeScalarChannel(out, material.transmission);
    writeScalarChannel(out, material.reflectance);
    writeScalarChannel(out, material.ior);
    writeScalarChannel(out, material.glossiness);
    writeTextureReference(out, material.bump);
}

void readRecord(InputArchive& in, RealisticMaterialComponent<Reference>& material) {
    // Leaving here keeps the material as it was and consumes nothing after the version word; a
    // strict archive raises an error instead of going on.
    if (!readVersion(in)) {
        return;
    }
    readColorChannel(in, material.diffuse);
    readScalarChannel(in, material.transmission);
    readScalarChannel(in, material.reflectance);
    readScalarChannel(in, material.ior);
    readScalarChannel(in, material.glossiness);
    readTextureReference(in, material.bump);
}

// One scalar channel fewer than the realistic model, hence 28 bytes less: 160 - 28 = 132.
void writeRecord(OutputArchive& out, const PbrMetallicMaterialComponent<Reference>& material) {
    writeVersion(out);
    writeColorChannel(out, material.albedo);
    writeScalarChannel(out, material.roughness);
    writeScalarChannel(out, material.metalness);
    writeScalarChannel(out, material.ao);
    writeTextureReference(out, material.bump);
}

void readRecord(InputArchive& in, PbrMetallicMaterialComponent<Reference>& material) {
    if (!readVersion(in)) {
        return;
    }
    readColorChannel(in, material.albedo);
    readScalarChannel(in, material.roughness);
    readScalarChannel(in, material.metalness);
    readScalarChannel(in, material.ao);
    readTextureReference(in, material.bump);
}

void writeRecord(OutputArchive& out, const EmissiveMaterialComponent<Reference>& material) {
    writeVersion(out);
    writeColorChannel(out, material.color);
    // Intensity is a bare versioned number, not a scalar channel, so it takes 12 bytes where a
    // channel would take 28.
    writeVersionedDouble(out, material.intensity);
}

void readRecord(InputArchive& in, EmissiveMaterialComponent<Reference>& material) {
    if (!readVersion(in)) {
        return;
    }
    readColorChannel(in, material.color);
    readVersionedDouble(in, material.intensity);
}

void writeRecord(OutputArchive& out, const WaterMaterialComponent<Reference>& material) {
    writeVersion(out);
    // Colour is a plain versioned vector here, unlike the colour channel of the other three
    // models, so the reader must not use the channel helper for it.
    writeVersionedVec3(out, material.color);
    writeVersionedDouble(out, material.transmittance);
    writeVersionedDouble(out, material.ior);
    writeTextureReference(out, material.bump);
}

void readRecord(InputArchive& in, WaterMaterialComponent<Reference>& material) {
    if (!readVersion(in)) {
        return;
    }
    readVersionedVec3(in, material.color);
    readVersionedDouble(in, material.transmittance);
    readVersionedDouble(in, material.ior);
    readTextureReference(in, material.bump);
}

void writeRecord(OutputArchive& out, const RealisticMaterialVisibilityComponent& visibility) {
    // Same channel order as the material's own record, from diffuse to bump.
    writeVisibilities(out, visibility.diffuse, visibility.transmission, visibility.reflectance,
                      visibility.ior, visibility.glossiness, visibility.bump);
}

void readRecord(InputArchive& in, RealisticMaterialVisibilityComponent& visibility) {
    readVisibilities(in, visibility.diffuse, visibility.transmission, visibility.reflectance, visibility.ior,
                     visibility.glossiness, visibility.bump);
}

void writeRecord(OutputArchive& out, const PbrMetallicMaterialVisibilityComponent& visibility) {
    writeVisibilities(out, visibility.albedo, visibility.roughness, visibility.metalness, visibility.ao,
                      visibility.bump);
}

void readRecord(InputArchive& in, PbrMetallicMaterialVisibilityComponent& visibility) {
    readVisibilities(in, visibility.albedo, visibility.roughness, visibility.metalness, visibility.ao,
                     visibility.bump);
}

void writeRecord(OutputArchive& out, const EmissiveMaterialVisibilityComponent& visibility) {
    writeVisibilities(out, visibility.color, visibility.intensity);
}

void readRecord(InputArchive& in, EmissiveMaterialVisibilityComponent& visibility) {
    readVisibilities(in, visibility.color, visibility.intensity);
}

void writeRecord(OutputArchive& out, const WaterMaterialVisibilityComponent& visibility) {
    writeVisibilities(out, visibility.color, visibility.transmittance, visibility.ior, visibility.bump);
}

void readRecord(InputArchive& in, WaterMaterialVisibilityComponent& visibility) {
    readVisibilities(in, visibility.color, visibility.transmittance, visibility.ior, visibility.bump);
}

void writeRecord(OutputArchive& out, const MaterialVisibilityComponent& visibility) {
    writeVisibilities(out, visibility.model, visibility.textureSettings, visibility.third);
}

void readRecord(InputArchive& in, MaterialVisibilityComponent& visibility) {
    readVisibilities(in, visibility.model, visibility.textureSettings, visibility.third);
}

void writeRecord(OutputArchive& out, const TextureSettingsComponent& settings) {
    // No version word is added around the settings here, so the helper's output is the whole
    // record.
    writeTextureSettings(out, settings);
}

void readRecord(InputArchive& in, TextureSettingsComponent& settings) {
    readTextureSettings(in, settings);
}

} // namespace quorin::dawn
